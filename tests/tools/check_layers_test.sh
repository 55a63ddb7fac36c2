#!/usr/bin/env bash
# tools/check-layers on a copy of src/ with one include planted at a time:
# the copy as it is passes, each include that runs up or takes a header
# outside the room that owns it fails with its file and line named, and
# each that the rules allow passes.
#
#   tests/tools/check_layers_test.sh SOURCE_ROOT
set -uo pipefail

root=${1:?the source root}
check="$root/tools/check-layers"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/check-layers-test-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failures=0

fresh_copy() {
  rm -rf "$tmp/src"
  cp -R "$root/src" "$tmp/src"
}

# expect pass|fail FILE INCLUDE: plants INCLUDE at the top of FILE (under
# the copy's src/, made if it is new) and runs the check.
expect() {
  local want=$1 file=$2 include=$3 output status
  fresh_copy
  mkdir -p "$(dirname "$tmp/src/$file")"
  { echo "$include"; cat "$tmp/src/$file" 2>/dev/null; } >"$tmp/planted"
  mv "$tmp/planted" "$tmp/src/$file"
  output=$("$check" "$tmp/src" 2>&1)
  status=$?
  if [ "$want" = fail ]; then
    if [ "$status" -ne 1 ] || ! grep -q "src/$file:1: includes" <<<"$output"; then
      echo "FAIL: $include in $file was let through (status $status): $output"
      failures=$((failures + 1))
    fi
  elif [ "$status" -ne 0 ]; then
    echo "FAIL: $include in $file was refused: $output"
    failures=$((failures + 1))
  fi
}

fresh_copy
"$check" "$tmp/src" >/dev/null || { echo "FAIL: the copy of src/ as it is was refused"; failures=$((failures + 1)); }

# Includes that run up, or across to a layer on the same floor.
expect fail platform/descriptor.cc '#include "base/errors.h"'
expect fail base/errors.cc '#include "text/cp437.h"'
expect fail files/file_reading.cc '#include "quote/quote_mode.h"'
expect fail files/file_reading.cc '#include "console/console.h"'
expect fail quote/quote_mode.cc '#include "stamp/signature_stamp.h"'
expect fail quote/quote_mode.cc '#include "app/program.h"'
expect fail message/field_text.cc '#include "readers/mail_date.h"'
expect fail readers/mail_date.cc '#include "quote/quoted_layout.h"'
expect fail readers/email/saved_email.cc '#include "files/file_snapshot.h"'
expect fail readers/offline/offline_save.cc '#include "files/file_reading.h"'
expect fail readers/message_readers.cc '#include "files/file_snapshot.h"'
expect fail text/cp437.cc '#include "nowhere/thing.h"'
# Headers outside the room that owns them, and one that no room owns.
expect fail files/file_reading.cc '#include <unistd.h>'
expect fail console/console.cc '#include <sys/ioctl.h>'
expect fail quote/quote_mode.cc '#include <sys/xattr.h>'
expect fail files/replacement.cc '#include <acl/libacl.h>'
expect fail console/console.cc '#include <utf8proc.h>'
expect fail quote/quote_mode.cc '#include <unicode/ucnv.h>'
expect fail quote/quote_mode.cc '#include <libetpan/libetpan.h>'
expect fail readers/offline/saves.cc '#include <libetpan/libetpan.h>'
expect fail readers/capture/capture_header.cc '#include <libetpan/libetpan.h>'
expect fail quote/quote_mode.cc '#include <gumbo.h>'
expect fail readers/offline/offline_save.cc '#include <gumbo.h>'
expect fail text/charsets.cc '#include <gumbo.h>'
expect fail text/cp437.cc '#include <boost/format.hpp>'

# What the rules allow.
expect pass app/program.cc '#include "platform/descriptor.h"'
expect pass readers/email/saved_email.cc '#include "message/message.h"'
expect pass readers/capture/line_store.cc '#include "files/file_snapshot.h"'
expect pass readers/offline/offline_save.cc '#include "text/line_splitting.h"'
expect pass quote/quote_mode.cc '#include "readers/message_readers.h"'
expect pass app/program.cc '#include "quote/quote_mode.h"'
expect pass platform/host_files.cc '#include <sys/acl.h>'
expect pass platform/host_files.cc '#include <attr/attributes.h>'
expect pass platform/host_files.cc '#include <sys/xattr.h>'
expect pass text/utf8_text.cc '#include <unicode/ucnv.h>'
expect pass readers/email/mail_date.cc '#include <libetpan/libetpan.h>'
expect pass readers/mail_date.cc '#include <libetpan/libetpan.h>'
expect pass readers/header_values.cc '#include <libetpan/libetpan.h>'
expect pass readers/email/saved_email.cc '#include <gumbo.h>'
expect pass readers/email/mime_types.cc '#include <gumbo.h>'
expect pass stamp/signature_stamp.cc '#include <string_view>'
expect pass text/line_splitting.cc '#include <emmintrin.h>'

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "check-layers: every planted include judged as expected"
