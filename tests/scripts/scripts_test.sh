#!/usr/bin/env bash
# Tests of the scripts, run against stand-ins for the system's tools in a folder of their own
# put first on the path, so that nothing is installed or built.
#   scripts_test.sh ROOT setup-waits-for-the-lock
#   scripts_test.sh ROOT fuzz-help
#   scripts_test.sh ROOT fuzz-shares-the-time
#   scripts_test.sh ROOT demo-output
#   scripts_test.sh ROOT check-layers-raw-new-in-picker
#   scripts_test.sh ROOT check-layers-api-call-in-login
#   scripts_test.sh ROOT check-headers-names-a-header-that-needs-another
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

# The layer check over a copy of the tree into which a case plants lines: it must name each
# planted line that breaks a rule (by file and line), fail, and leave the others alone.
#   plant FILE TEXT   appends TEXT to FILE of the copy and prints file:line of its first line
plant() {
  local file=$1 text=$2 at
  at=$(($(wc -l <"$work/tree/$file") + 1))
  printf '%s\n' "$text" >>"$work/tree/$file"
  echo "$file:$at"
}
copy_tree() {
  mkdir -p "$work/tree"
  cp -r "$root/scripts" "$root/platform" "$root/crypt" "$root/objectmodel" "$root/foundation" "$root/login" \
    "$root/picker" "$root/resources" "$root/tests" "$work/tree/"
}
check_planted() {
  local bad=$1 output
  shift
  if output=$(bash "$work/tree/scripts/check-layers" 2>&1); then
    fail "check-layers passed with $bad planted"
  fi
  grep -q "^$bad:" <<<"$output" || fail "check-layers did not name $bad: $output"
  for good in "$@"; do
    ! grep -q "^$good:" <<<"$output" || fail "check-layers named $good, which keeps the rules: $output"
  done
  # The client foundation keeps every rule.
  ! grep -qE "^foundation/" <<<"$output" || fail "the client foundation breaks a rule: $output"
}

case "$case_name" in
  check-layers-raw-new-in-picker)
    copy_tree
    bad=$(plant picker/relateditem.cpp 'int* PlantedAllocation() { return new (std::nothrow) int(1); }')
    helper=$(plant picker/relateditem.cpp 'int* PlantedHelper() { return KivNew<int>(1); }')
    mention=$(plant picker/relateditem.cpp '// a raw new (std::nothrow) is named here only; "new (std::nothrow)" too')
    check_planted "$bad" "$helper" "$mention"
    ;;
  check-layers-api-call-in-login)
    copy_tree
    bad=$(plant login/loginoutcome.cpp 'int PlantedCall(KivControlStruct* c, KivStatusList* s) { return ClientApiVerifyUser(c, nullptr, nullptr, nullptr, s); }')
    bracketed=$(plant login/loginoutcome.cpp 'int PlantedBracket(KivControlStruct* c)
{
    return KivCallApi(nullptr,
        [&](KivStatusList* s) { return ClientApiVerifyUser(c, (nullptr), nullptr,
            nullptr, s); });
}')
    after=$(plant login/loginoutcome.cpp 'int PlantedAfter(KivControlStruct* c, KivStatusList* s) { return ClientApiGetServerInfo(c, nullptr, nullptr, s); }')
    freed=$(plant login/loginoutcome.cpp 'void PlantedFree(KivStatusList* s) { ClientApiFreeStatusList(s, 0); }')
    check_planted "$bad" "$bracketed" "$freed"
    check_planted "$after"
    ;;
  check-headers-names-a-header-that-needs-another)
    # A folder of three headers: one stands alone, one includes what it uses, one leans on an
    # include that its includer happens to make.
    tree="$work/tree"
    mkdir -p "$tree/scripts" "$tree/part"
    cp "$root/scripts/check-headers" "$tree/scripts/"
    printf '#pragma once\n#include <string>\ninline std::string Name() { return "a"; }\n' >"$tree/part/name.h"
    printf '#pragma once\n#include "part/name.h"\ninline std::size_t Size() { return Name().size(); }\n' >"$tree/part/size.h"
    printf '#pragma once\ninline std::string Leaning() { return "b"; }\n' >"$tree/part/leaning.h"
    if output=$(bash "$tree/scripts/check-headers" part 2>&1); then
      fail "check-headers passed a header that does not compile on its own: $output"
    fi
    [ "$(grep -c '^part/' <<<"$output")" -eq 1 ] && grep -q '^part/leaning.h$' <<<"$output" ||
      fail "check-headers did not name the one header that leans on another: $output"
    rm "$tree/part/leaning.h"
    output=$(bash "$tree/scripts/check-headers" part 2>&1) || fail "check-headers failed on headers that stand alone: $output"
    grep -q "2 headers compile on their own" <<<"$output" || fail "check-headers did not count the headers: $output"
    ;;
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
  fuzz-shares-the-time)
    # Two stand-in targets in a tree of their own: "fast" runs 10000 inputs a second, "slow" 100.
    tree="$work/tree"
    mkdir -p "$tree/scripts" "$tree/fuzz" "$tree/build-asan/fuzz"
    cp "$root/scripts/fuzz" "$tree/scripts/"
    printf '#!/usr/bin/env bash\nexit 0\n' >"$tree/scripts/setup"
    cp "$tree/scripts/setup" "$tree/scripts/test"
    cp "$tree/scripts/setup" "$bin/cmake"
    for target in fast:10000 slow:100; do
      touch "$tree/fuzz/${target%:*}.cpp"
      cat >"$tree/build-asan/fuzz/fuzz_${target%:*}" <<EOF
#!/usr/bin/env bash
seconds=\$(printf '%s\n' "\$@" | sed -n 's/^-max_total_time=//p')
echo "${target%:*} \$seconds" >>"$work/fuzz-calls"
echo "stat::number_of_executed_units: \$(( seconds * ${target#*:} ))"
EOF
    done
    chmod +x "$tree/scripts"/* "$tree/build-asan/fuzz"/* "$bin/cmake"
    output=$(bash "$tree/scripts/fuzz" --total 40 2>&1) || fail "scripts/fuzz --total failed: $output"
    # A measuring run of 5 s each; the 30 s left go to the slow target, which then has run as many
    # inputs as the time allows, still fewer than the fast one.
    [ "$(cat "$work/fuzz-calls")" = $'fast 5\nslow 5\nslow 30' ] || fail "the time was not shared by speed: $(cat "$work/fuzz-calls")"
    grep -q "fuzz: slow passed: 3500 executions in 35s" <<<"$output" || fail "the slow target's total was not reported: $output"
    grep -q "fuzz: fast passed: 50000 executions in 5s" <<<"$output" || fail "the fast target's total was not reported: $output"
    ;;
  demo-output)
    # A tree of its own whose build makes a stand-in demo; standard output is the demo's alone.
    tree="$work/tree"
    mkdir -p "$tree/scripts"
    cp "$root/scripts/demo" "$tree/scripts/"
    printf '#!/usr/bin/env bash\necho "setup: installing cmake"\n' >"$tree/scripts/setup"
    cat >"$bin/cmake" <<EOF
#!/usr/bin/env bash
[ "\$1" = --build ] || { echo "-- Configuring done"; exit 0; }
[ -e "$work/build-fails" ] && { echo "FAILED: main.cpp.o"; exit 1; }
echo "[1/2] Building CXX object main.cpp.o"
mkdir -p "$tree/build/examples/vorlix-demo"
printf '#!/usr/bin/env bash\n[ "\$1" = --quiet ] || echo "Vorlix demo \$*"\n' >"$tree/build/examples/vorlix-demo/vorlix-demo"
chmod +x "$tree/build/examples/vorlix-demo/vorlix-demo"
EOF
    chmod +x "$tree/scripts"/* "$bin/cmake"
    out=$(bash "$tree/scripts/demo" --quiet 2>"$work/err") || fail "scripts/demo --quiet failed: $(cat "$work/err")"
    [ -z "$out" ] || fail "scripts/demo --quiet printed on standard output: $out"
    grep -q "^\[1/2\] Building" "$work/err" || fail "the build's progress was not shown on standard error: $(cat "$work/err")"
    grep -q "^setup: installing" "$work/err" || fail "the set-up's line was not on standard error: $(cat "$work/err")"
    out=$(bash "$tree/scripts/demo" --help 2>/dev/null) || fail "scripts/demo --help failed"
    [ "$out" = "Vorlix demo --help" ] || fail "scripts/demo --help printed more than the demo: $out"
    touch "$work/build-fails"
    if out=$(bash "$tree/scripts/demo" 2>"$work/err"); then
      fail "scripts/demo succeeded although its build failed"
    fi
    [ -z "$out" ] && grep -q "FAILED: main.cpp.o" "$work/err" && grep -q "demo: the build failed" "$work/err" ||
      fail "a failed build was not told on standard error: $out / $(cat "$work/err")"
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
          size=${size#*:}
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
    standin linear flat 0 "Read/100=50" "Read/10000=60" "Walk/10/real_time=900" "Walk/1000/real_time=1000" "Once/5=1" \
      "Named/objects:10/latency_us:13/min_time:0.500/real_time=900" "Named/objects:1000/latency_us:13/min_time:2.000/real_time=1000"
    output=$(python3 "$root/scripts/bench-scaling" "$builds/linear" 2>&1) || fail "linear work failed the guard: $output"
    grep -q "^bench-scaling: flat: passed (.*bound 3): Named/latency_us:13 1.11 (1000/10), Read 1.20 (10000/100), Walk 1.11 (1000/10)$" <<<"$output" ||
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
