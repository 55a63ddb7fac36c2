# The counts of one run each (sourced by bench/run, after the timed runs):
# system calls under strace and instructions under callgrind. They do not
# depend on where a copy's pages fall, so the first copy's programs serve.

# syscalls OUTPUT PROGRAM ARG...: the system calls of one run under strace,
# standard input the Enter key.
syscalls() {
  local out=$1 status=0
  shift
  strace -f -c -o "$tools/strace" -- "$@" < "$shm/enter" > "$out" 2> "$tools/stderr" || status=$?
  [ $status -eq 0 ] || die "under strace, $* failed with status $status: $(cat "$tools/stderr")"
  awk '$NF == "total" { print $4; found = 1 } END { if (!found) exit 1 }' "$tools/strace" ||
    die "no total in the strace summary of $*"
}
# instructions OUTPUT PROGRAM ARG...: instructions of one run, from callgrind.
instructions() {
  local out=$1 status=0
  shift
  valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$tools/valgrind" -- "$@" \
    < "$shm/enter" > "$out" 2> "$tools/stderr" || status=$?
  [ $status -eq 0 ] ||
    die "under valgrind, $* failed with status $status: $(cat "$tools/stderr" "$tools/valgrind" 2> /dev/null)"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$tools/valgrind" | grep . ||
    die "no instruction count from callgrind for $*"
}
# Each PROGRAM run on a fresh copy of SOURCE: prints the figures of kelvndr,
# cat, the floor and sed -i.
count_all() { # counter source
  local k c f s
  cp "$2" "$shm/run.txt"
  k=$($1 /dev/null "$program" "$shm/run.txt")
  cp "$2" "$shm/run.txt"
  c=$($1 "$shm/copy.txt" "$cat_program" "$shm/run.txt")
  cp "$2" "$shm/run.txt"
  f=$($1 /dev/null "$floor" "$shm/run.txt")
  cp "$2" "$shm/run.txt"
  s=$($1 /dev/null "$sed_program" -i "$sed_script" "$shm/run.txt")
  rm -f "$shm/run.txt" "$shm/copy.txt"
  echo "$k $c $f $s"
}
read -r sys_k100 sys_c100 sys_f100 sys_s100 <<< "$(count_all syscalls "$shm/m100.txt")"
read -r sys_k10m sys_c10m sys_f10m sys_s10m <<< "$(count_all syscalls "$shm/m10m.txt")"
read -r ins_k ins_c ins_f ins_s <<< "$(count_all instructions "$shm/m100.txt")"
cp "$shm/m100.txt" "$shm/run.txt"
sys_safe100=$(syscalls /dev/null "$floor_safe" "$shm/run.txt")
rm -f "$shm/run.txt"
sys_version=$(syscalls /dev/null "$program" --version)
sys_version_c=$(syscalls /dev/null "$tools/version_c")
# The rewrite in place, for a file of two links (its journal made beside it
# and removed): its own figures, apart from the usual way's.
in_place() { # counter source
  cp "$2" "$shm/run.txt"
  ln -f "$shm/run.txt" "$shm/link.txt"
  $1 /dev/null "$program" "$shm/run.txt"
  rm -f "$shm/run.txt" "$shm/link.txt"
}
wall_us() { # OUTPUT PROGRAM ARG...: the microseconds of one run
  local start end
  start=$(date +%s%N)
  "${@:2}" < "$shm/enter" > "$1" || die "$* failed"
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
in_place_wall() { # source: the median of five runs, in ms
  for _ in 1 2 3 4 5; do in_place wall_us "$1"; done | sort -n | sed -n 3p | awk '{ print $1 / 1000 }'
}
sys_i100=$(in_place syscalls "$shm/m100.txt")
sys_i10m=$(in_place syscalls "$shm/m10m.txt")
wall_i100=$(in_place_wall "$shm/m100.txt")
wall_i10m=$(in_place_wall "$shm/m10m.txt")
