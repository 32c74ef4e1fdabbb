# What the scripts that hold one program's output against another's share;
# sourced by them.

# The demo numbers they ask: one number per row of the outcome table, then
# the orderings, an unknown number and a generated trace.
demo_numbers=(VT100001 VT100002 VT100003 VT100004 VT100005 VT100006 VT200001 VT200002 NOSUCH42 VTE25)

# same_output NUMBER EXPECTED ACTUAL: fails, saying how, unless the two
# outputs (hex dumps) are one and not empty.
same_output() {
  if [ "$2" != "$3" ]; then
    echo "$1: differs"
    diff <(echo "$2") <(echo "$3") | head -20 || true
    return 1
  fi
  if ! grep -q . <<<"$2"; then
    echo "$1: no output"
    return 1
  fi
}
