# The table of bench/run (sourced by it, once everything is measured), as
# Markdown on standard output, then the count of targets missed.

# field_of REPORT KIND NAME [OTHER]: one figure of one harness report.
field_of() {
  awk -v kind="$2" -v a="$3" -v b="${4:-}" '
    $1 == kind && $2 == a && (kind != "ratio" || $3 == b) { print (kind == "ratio" ? $4 : $3); found = 1 }
    END { if (!found) exit 1 }' "$1" || die "no $2 $3 $4 in the harness report $1"
}
# field SET KIND NAME [OTHER]: that figure of a set, the median over the
# copies measured.
field() {
  local set=$1 copy
  shift
  for ((copy = 1; copy <= copies; copy++)); do field_of "$tools/results/$set.$copy" "$@"; done |
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# Wall times are medians of the per-round ratios; the cat column gives
# cat's median time itself for scale.
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v + 0 <= limit + 0 ? "met" : "NOT MET") }'; }
missed=0
line() { printf '| %-44s | %-46s | %-15s | %-22s | %-15s | %-20s | %-7s |\n' "$@"; }
row() { # measure kelvndr cat floor sed target value limit
  local result=""
  if [ -n "${7:-}" ]; then
    result=$(verdict "$7" "$8")
    [ "$result" = met ] || missed=$((missed + 1))
  fi
  line "$1" "$2" "$3" "$4" "$5" "$6" "$result"
}
# A target on a message kelvndr refuses is not met, and the row says why.
refused_row() { # measure refusal target
  missed=$((missed + 1))
  line "$1" "$2" "" "" "" "$3" "NOT MET"
}
times() { calc "%.2fx" "$1"; }
ms() { calc "%.2f ms" "$1"; }
mib() { calc "%.2f MiB" "$1 / 1024"; }
dashes() { printf -- '-%.0s' $(seq "$1"); }

line measure kelvndr cat floor "sed -i" target result
printf '|%s|%s|%s|%s|%s|%s|%s|\n' "$(dashes 46)" "$(dashes 48)" "$(dashes 17)" "$(dashes 24)" "$(dashes 17)" \
  "$(dashes 22)" "$(dashes 9)"

# The start: --version and the usage text (no message named) against the
# static C programs that only write the same text, and (floor column) the
# C++ runtime's start against C's.
ratio_version=$(field starts ratio version version_c)
row "start, --version" "$(times "$ratio_version") C ($(ms "$(field starts wall version)"))" "" \
  "C $(ms "$(field starts wall version_c)")" "" "<= 1.03x C" "$ratio_version" 1.03
ratio_usage=$(field starts ratio start start_c)
row "start, usage text" \
  "$(times "$ratio_usage") C, $(times "$(field starts ratio start start_cxx)") C++" "" \
  "C++ $(times "$(field starts ratio start_cxx start_c)") C" "" "<= 1.03x C" "$ratio_usage" 1.03
row "start, --version: faults, resident, calls" \
  "$(field starts minflt version), $(mib "$(field starts rss version)"), $sys_version" "" \
  "C $(field starts minflt version_c), $(mib "$(field starts rss version_c)"), $sys_version_c" "" "" ""

# wall SET: kelvndr against cat, the floors and sed, for the kelvndr cell.
wall() {
  echo "$(times "$(field "$1" ratio kelvndr cat)") cat, $(times "$(field "$1" ratio kelvndr floor)") floor," \
    "$(times "$(field "$1" ratio kelvndr safe)") safe, $(times "$(field "$1" ratio kelvndr sed)") sed"
}
# A small message costs little beyond the I/O of the job and its safety
# steps: within a twentieth of the safe floor, with or without a flush to
# disk. The floor column: the floor against cat, and the safe floor
# against the floor (what the safety steps cost).
for set in small_shm small_disk; do
  if [ $set = small_shm ]; then label="100 lines, wall on tmpfs"
  else label="100 lines, wall on $disk_type (fsyncs included)"; fi
  row "$label" "$(wall $set)" "1 ($(ms "$(field $set wall cat)"))" \
    "$(times "$(field $set ratio floor cat)") cat, safe $(times "$(field $set ratio safe floor)")" \
    "$(times "$(field $set ratio sed cat)") cat" "<= 1.05x safe floor" "$(field $set ratio kelvndr safe)" 1.05
done
# The least a C++ program making kelvndr's safety steps costs at 100 lines:
# the safe floor, plus what the C++ runtime adds to a static C program's
# start (medians of the same rounds).
wall_of() { field starts wall "$1"; }
least=$(calc "%.4f" "($(wall_of safe) + $(wall_of start_cxx) - $(wall_of start_c)) / $(wall_of floor)")
row "100 lines on tmpfs, safe floor in C++" "" "" "$(times "$least") floor" "" ""
ks=$(field small_shm ratio kelvndr sed)
row "100 lines, wall on tmpfs, against sed -i" "$(times "$ks") sed" "" "" "1 ($(ms "$(field small_shm wall sed)"))" \
  "<= 0.5x sed" "$ks" 0.5

# Each kind of message against the capture of its size, kelvndr on both in
# the same rounds: what each reader costs beyond a capture's reading. A
# kind without a limit is shown for information.
target_row() { # measure value unit limit
  if [ -n "$4" ]; then row "$1" "$(times "$2") $3" "" "" "" "<= ${4}x $3" "$2" "$4"
  else row "$1" "$(times "$2") $3" "" "" "" ""; fi
}
kind_rows() { # size label e-mail-limit html-limit
  local set=kinds$1 refused=html$1_refused
  row "$2, capture" "1 ($(times "$(field "$set" ratio capture cat)") cat)" \
    "1 ($(ms "$(field "$set" wall cat)"))" "" "" ""
  target_row "$2, e-mail" "$(field "$set" ratio email capture)" capture "$3"
  if [ -z "${!refused}" ]; then
    target_row "$2, HTML-only e-mail" "$(field "$set" ratio html capture)" capture "$4"
  elif [ -n "$4" ]; then
    refused_row "$2, HTML-only e-mail" "${!refused}" "<= ${4}x capture"
  else
    row "$2, HTML-only e-mail" "${!refused}" "" "" "" ""
  fi
  target_row "$2, offline save" "$(field "$set" ratio offline capture)" capture ""
}
kind_rows 100 "100 lines" 1.10 1.25
target_row "100 lines, flowed e-mail" "$(field kinds100 ratio flowed capture)" capture 1.15

kc=$(field large_shm ratio kelvndr cat)
kf=$(field large_shm ratio kelvndr floor)
ks=$(field large_shm ratio kelvndr sed)
row "10 MiB, wall on tmpfs, against cat" "$(wall large_shm)" "1 ($(ms "$(field large_shm wall cat)"))" \
  "$(times "$(field large_shm ratio floor cat)") cat" "$(times "$(field large_shm ratio sed cat)") cat" \
  "<= 4x cat" "$kc" 4
row "10 MiB, wall on tmpfs, against the floor" "$(times "$kf") floor" "" \
  "1 ($(ms "$(field large_shm wall floor)"))" "$(times "$(field large_shm ratio sed floor)") floor" \
  "<= 1.15x floor" "$kf" 1.15
row "10 MiB, wall on tmpfs, against sed -i" "$(times "$ks") sed" "" "" "1 ($(ms "$(field large_shm wall sed)"))" \
  "<= 0.8x sed" "$ks" 0.8
kind_rows 10m "10 MiB" 1.3 ""
# The UTF-8 check and the UTF-8 rules, beyond what a code page 437 file of
# the same size costs.
ku=$(field kinds10m ratio utf8 capture)
row "10 MiB, capture in UTF-8 against cp437" "$(times "$ku") cp437" "" "" "" "<= 1.1x cp437" "$ku" 1.1
mem_e=$(calc "%.4f" "$(field kinds10m rss email) * 1024 / $size10m_email")
row "peak memory, 10 MiB e-mail (file $((size10m_email / 1024)) KiB)" "$(times "$mem_e") file" "" "" "" \
  "<= 1.3x file" "$mem_e" 1.3
# Beyond 4 MiB (the program itself), at most 3 bytes a byte of the file.
rss_parts=$(field kinds10m rss parts)
mem_p=$(calc "%.4f" "($rss_parts * 1024 - 4194304) / $size_parts")
row "peak memory, 200,000 empty parts (file $((size_parts / 1024)) KiB)" "$rss_parts KiB" "" "" "" \
  "<= 3x file + 4 MiB" "$mem_p" 3

# The copy of the message's ACL and extended attributes to the new file
# (libacl, libattr), the fcntl locks beside the flock locks and the look
# for a journal take a few calls a rewrite; 66 holds them.
row "system calls, 100 lines" "$sys_k100" "$sys_c100" "$sys_f100, safe $sys_safe100" "$sys_s100" "<= 66" \
  "$sys_k100" 66
row "system calls, 10 MiB" "$sys_k10m" "$sys_c10m" "$sys_f10m" "$sys_s10m" "<= 500" "$sys_k10m" 500
# In place the journal adds its creation, writes, syncs and removal.
row "system calls, 100 lines in place (two links)" "$sys_i100" "" "" "" "<= 76" "$sys_i100" 76
row "system calls, 10 MiB in place (two links)" "$sys_i10m" "" "" "" "<= 500" "$sys_i10m" 500
row "wall, 100 lines in place (two links, tmpfs)" "$(ms "$wall_i100")" "" "" "" ""
row "wall, 10 MiB in place (two links, tmpfs)" "$(ms "$wall_i10m")" "" "" "" ""
ins_ratio=$(calc "%.4f" "$ins_k / $ins_c")
row "instructions, 100 lines (callgrind)" "$(times "$ins_ratio") cat ($ins_k)" "1 ($ins_c)" \
  "$(times "$(calc "%.4f" "$ins_f / $ins_c")") cat" "$(times "$(calc "%.4f" "$ins_s / $ins_c")") cat" \
  "<= 0.4x cat" "$ins_ratio" 0.4
peak() { calc "%.4f" "$(field large_shm rss "$1") * 1024 / $size10m"; }
mem_k=$(peak kelvndr)
row "peak memory, 10 MiB (file $((size10m / 1024)) KiB)" "$(times "$mem_k") file" "$(times "$(peak cat)") file" \
  "$(times "$(peak floor)") file" "$(times "$(peak sed)") file" "<= 1.2x file" "$mem_k" 1.2
row "page faults, 100 lines" "$(field small_shm minflt kelvndr)" "$(field small_shm minflt cat)" \
  "$(field small_shm minflt floor), safe $(field small_shm minflt safe)" "$(field small_shm minflt sed)" ""
row "page faults, 10 MiB" "$(field large_shm minflt kelvndr)" "$(field large_shm minflt cat)" \
  "$(field large_shm minflt floor)" "$(field large_shm minflt sed)" ""
lower=$(field names ratio stored exact)
row "lower-case file, folder of 10,000 (tmpfs)" "$(times "$lower") exact ($(ms "$(field names wall exact)"))" \
  "" "" "" "<= 1.15x" "$lower" 1.15
lower=$(field names ratio typed exact)
row "upper-case file named in lower case" "$(times "$lower") exact" "" "" "" "<= 1.15x" "$lower" 1.15

echo
if [ $missed -eq 0 ]; then
  echo "every target met"
else
  echo "$missed target(s) not met"
fi
