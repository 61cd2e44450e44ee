#!/bin/sh
# scripts/fuzz's run mode on stand-in fuzz targets (shell scripts that answer as libFuzzer
# does): what it reports for a target that counts its executions and keeps a slow input, one
# that crashes, and one that the kernel kills; and how many it runs at once when the memory is
# short.
#
# Usage: test_fuzz_script.sh SOURCE_DIR
set -u
source=$1

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

work=$(mktemp -d /tmp/glypher-fuzz-XXXXXX) || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/fuzz"

# A stand-in target: $1 is what it does. It finds the artifact folder in its arguments.
target() {
    cat >"$work/fuzz/fuzz_$1" <<SCRIPT
#!/bin/sh
prefix=
for a in "\$@"; do case \$a in -artifact_prefix=*) prefix=\${a#-artifact_prefix=} ;; esac; done
echo "start $1" >>"$work/order"
sleep 0.2
echo "end $1" >>"$work/order"
$2
SCRIPT
    chmod +x "$work/fuzz/fuzz_$1"
}
target counts 'touch "${prefix}slow-unit-0123"; echo "stat::number_of_executed_units: 1234" >&2'
target crashes 'touch "${prefix}crash-4567"; echo "stat::number_of_executed_units: 10" >&2; exit 1'
target killed 'kill -9 $$'

# Far too little memory for two processes: one target at a time.
out=$(FUZZ_PROCESS_MB=100000000 sh "$source/scripts/fuzz" "$work" run 1 2>&1)
code=$?
[ "$code" -ne 0 ] || fail "a crash and a killed target, yet exit code 0"
expect() {
    printf '%s\n' "$out" | grep -qxF -- "$1" || fail "no line \"$1\" in:
$out"
}
expect "fuzz_counts: 1234 executions, 0 crashes, 1 slow input"
expect "fuzz_crashes: 10 executions, 1 crash"
expect "fuzz_killed: killed (signal 9) before it could count its executions, 0 crashes"
printf '%s\n' "$out" | head -1 | grep -q "^fuzz: 3 targets, 1 process(es) each, 1 at a time" ||
    fail "the plan: $out"
# One after the other.
[ "$(cat "$work/order" | tr '\n' ' ')" = \
  "start counts end counts start crashes end crashes start killed end killed " ] ||
    fail "the targets overlapped: $(cat "$work/order")"

# Two processes of a target, one of them killed before its statistics.
rm -rf "$work/fuzz"/* "$work/crashes" "$work/order"
mkdir -p "$work/fuzz"
target workers 'echo "stat::number_of_executed_units: 50" >fuzz-0.log; echo "killed" >fuzz-1.log'
out=$(FUZZ_JOBS=2 sh "$source/scripts/fuzz" "$work" run 1 2>&1)
expect "fuzz_workers: 50 executions (1 of 2 processes killed or stopped before counting), 0 crashes"
echo "scripts/fuzz: reports as expected"
