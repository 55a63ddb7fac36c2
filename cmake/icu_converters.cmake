# Makes the ICU data object that kelvndr links: the converter tables and
# their alias table, and the line-break rules of the root locale, out of
# the full data in libicudata.a, which is 30 MB (locales, collation, time
# zones) where these are 5 MB.
#
#   cmake -DICUDATA=libicudata.a -DAR=ar -DOBJCOPY=objcopy -DICUPKG=icupkg
#         -DWORK=dir -DOUTPUT=icu_converters.o -P icu_converters.cmake
#
# The object keeps the symbol and section of the one in the archive, its
# data replaced by the smaller package.

cmake_policy(VERSION 3.25)

foreach(var ICUDATA AR OBJCOPY ICUPKG WORK OUTPUT)
  if(NOT ${var})
    message(FATAL_ERROR "icu_converters.cmake: ${var} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "icu_converters.cmake: ${ARGN} failed: ${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
run("${AR}" t "${ICUDATA}")
string(STRIP "${run_output}" member)
if(member MATCHES "\n")
  message(FATAL_ERROR "icu_converters.cmake: ${ICUDATA} holds more than one object: ${member}")
endif()
# icudt72l_dat.o holds the package icudt72l, which icupkg reads only from a
# file of that name.
string(REGEX REPLACE "_dat\\.o$" "" package "${member}")
run("${AR}" x "${ICUDATA}" "${member}")
run("${OBJCOPY}" -O binary --only-section=.rodata "${member}" "${package}.dat")
run("${ICUPKG}" -l "${package}.dat")
string(REPLACE "\n" ";" items "${run_output}")
set(removed "")
# Of the break rules only the root locale's line breaks are kept (25 KB,
# brkitr/line.brk, which the program opens by itself, with no resource
# bundle). No dictionary goes in: Thai, Lao, Khmer and Burmese, which would
# need one, are broken at blanks only.
set(kept cnvalias.icu brkitr/line.brk)
foreach(item IN LISTS items)
  if(item AND NOT item MATCHES "\\.cnv$" AND NOT item IN_LIST kept)
    string(APPEND removed "${item}\n")
  endif()
endforeach()
file(WRITE "${WORK}/removed.lst" "${removed}")
# The package written takes its name from its file's, as ICU looks it up.
file(MAKE_DIRECTORY "${WORK}/converters")
run("${ICUPKG}" -r removed.lst "${package}.dat" "converters/${package}.dat")
run("${OBJCOPY}" --update-section ".rodata=converters/${package}.dat" "${member}" "${OUTPUT}")
