#!/usr/bin/env bash
# Tests of the scripts, run against stand-ins for the system's tools in a folder of their own
# put first on the path, so that nothing is installed or built.
#   scripts_test.sh ROOT setup-waits-for-the-lock
#   scripts_test.sh ROOT fuzz-help
#   scripts_test.sh ROOT bench-scaling-fails-on-growth
set -euo pipefail
root=$1
case_name=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin="$work/bin"
mkdir -p "$bin"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Every package is installed but zlib1g-dev; sudo runs its command; sleep returns at once.
cat >"$bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
[ "${!#}" = zlib1g-dev ] || printf 'install ok installed'
EOF
cat >"$bin/sudo" <<'EOF'
#!/usr/bin/env bash
exec "$@"
EOF
cat >"$bin/sleep" <<'EOF'
#!/usr/bin/env bash
exit 0
EOF
# apt-get records each call; "update" finds the lock held the first two times.
cat >"$bin/apt-get" <<EOF
#!/usr/bin/env bash
echo "\$*" >>"$work/apt-calls"
if [[ " \$* " == *" update "* ]] && [ "\$(grep -c ' update ' "$work/apt-calls")" -le 2 ]; then
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
exit 0
EOF
# Neither test may configure or build anything.
cat >"$bin/cmake" <<EOF
#!/usr/bin/env bash
echo "cmake \$*" >>"$work/cmake-calls"
exit 1
EOF
chmod +x "$bin"/*
export PATH="$bin:$PATH"

case "$case_name" in
  setup-waits-for-the-lock)
    output=$(bash "$root/scripts/setup" 2>&1) || fail "setup failed while another installation held the lock: $output"
    [ "$(grep -c ' update ' "$work/apt-calls")" -eq 3 ] || fail "update was not tried until the lock was free"
    grep -q 'install .*zlib1g-dev' "$work/apt-calls" || fail "the missing package was not installed"
    grep -q "waiting" <<<"$output" || fail "setup did not say that it waits: $output"
    # A failure that is not the lock ends setup at once, with apt-get's own message.
    cat >"$bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "E: Unable to locate package zlib1g-dev" >&2
exit 100
EOF
    if output=$(bash "$root/scripts/setup" 2>&1); then
      fail "setup succeeded although apt-get failed"
    fi
    grep -q "Unable to locate package" <<<"$output" || fail "apt-get's message was lost: $output"
    ;;
  fuzz-help)
    for option in --help -h; do
      output=$(bash "$root/scripts/fuzz" "$option" 2>&1) || fail "scripts/fuzz $option failed: $output"
      grep -q "scripts/fuzz --only NAME" <<<"$output" || fail "scripts/fuzz $option printed no usage: $output"
    done
    if output=$(bash "$root/scripts/fuzz" --frobnicate 2>&1); then
      fail "an unknown option was taken"
    fi
    grep -q "unknown option --frobnicate" <<<"$output" || fail "an unknown option was not named: $output"
    [ ! -e "$work/cmake-calls" ] || fail "scripts/fuzz configured or built: $(cat "$work/cmake-calls")"
    ;;
  bench-scaling-fails-on-growth)
    # Stand-ins for benchmark programs: each writes Google Benchmark's JSON for its sizes, the
    # processor time per item of each size given as NAME/SIZE=NANOSECONDS, and records how it
    # was run.
    builds="$work/builds"
    standin() { # folder program exit-status run...
      local folder=$1 program=$2 status=$3
      shift 3
      mkdir -p "$builds/$folder"
      {
        echo '#!/usr/bin/env bash'
        echo "echo \"\$VORLIX_BENCH_SHORT \$*\" >>'$work/bench-calls'"
        echo 'for arg in "$@"; do case "$arg" in --benchmark_out=*) out=${arg#--benchmark_out=} ;; esac; done'
        echo "cat >\"\$out\" <<'JSON'"
        echo '{"benchmarks": ['
        local run name size ns separator=""
        for run in "$@"; do
          name=${run%%=*} ns=${run#*=} size=${name#*/}
          size=${size%%/*}
          # size items an iteration, each taking ns of processor time; the real time is twice it.
          echo "$separator{\"run_name\": \"$name\", \"run_type\": \"iteration\", \"time_unit\": \"ns\","
          echo " \"cpu_time\": $((size * ns)), \"real_time\": $((2 * size * ns)),"
          if [[ "$name" == */real_time ]]; then
            echo " \"items_per_second\": $(python3 -c "print($size / (2 * $size * $ns * 1e-9))")}"
          else
            echo " \"items_per_second\": $(python3 -c "print($size / ($size * $ns * 1e-9))")}"
          fi
          separator=","
        done
        echo ']}'
        echo 'JSON'
        echo "exit $status"
      } >"$builds/$folder/bench_$program"
      chmod +x "$builds/$folder/bench_$program"
    }
    # Linear work, one benchmark timed on the real clock, and a reference with one size only.
    standin linear flat 0 "Read/100=50" "Read/10000=60" "Walk/10/real_time=900" "Walk/1000/real_time=1000" "Once/5=1"
    output=$(python3 "$root/scripts/bench-scaling" "$builds/linear" 2>&1) || fail "linear work failed the guard: $output"
    grep -q "^bench-scaling: flat: passed (.*bound 3): Read 1.20 (10000/100), Walk 1.11 (1000/10)$" <<<"$output" ||
      fail "no line with the ratios and the bound: $output"
    grep -q "^1 --benchmark_min_time=0.05 --benchmark_out=" "$work/bench-calls" || fail "not run in the short mode"
    # A path gone quadratic: the time per item grows with the size.
    standin grown flat 0 "Read/100=50" "Read/10000=60"
    standin grown quadratic 0 "Read/100=50" "Read/1000=500" "Scan/100=10" "Scan/1000=11"
    if output=$(python3 "$root/scripts/bench-scaling" "$builds/grown" 2>&1); then
      fail "a quadratic path passed the guard: $output"
    fi
    grep -q "^bench-scaling: flat: passed" <<<"$output" || fail "the linear program was not reported: $output"
    grep -q "^bench-scaling: quadratic: FAILED .*Read 10.00 OVER (1000/100), Scan 1.10 (1000/100)$" <<<"$output" ||
      fail "the quadratic path was not named with its ratio: $output"
    # A bound given on the command line holds instead.
    python3 "$root/scripts/bench-scaling" --bound 12 "$builds/grown" >/dev/null 2>&1 || fail "--bound 12 was not taken"
    # A program that reports no items at two sizes, or fails, fails the guard.
    standin silent noitems 0 "Once/5=1"
    standin broken crashes 3 "Read/100=50" "Read/10000=60"
    for folder in silent broken; do
      if output=$(python3 "$root/scripts/bench-scaling" "$builds/$folder" 2>&1); then
        fail "$folder passed the guard: $output"
      fi
    done
    grep -q "^bench-scaling: crashes: FAILED" <<<"$output" || fail "the failed program was not named: $output"
    grep -q "^  exit status 3$" <<<"$output" || fail "the failed program's exit status was not given: $output"
    mkdir -p "$builds/empty"
    if output=$(python3 "$root/scripts/bench-scaling" "$builds/empty" 2>&1); then
      fail "a build without benchmarks passed: $output"
    fi
    ;;
  *)
    fail "no test $case_name"
    ;;
esac
echo "passed: $case_name"
