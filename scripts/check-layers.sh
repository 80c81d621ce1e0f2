#!/bin/sh
# The layers of the design notes, checked on the #include lines: a folder includes only itself and the
# folders below it, and the logic of core and journal, and kilometerwart-cli outside its pdf/, include
# neither Qt nor SQLite. Tests (tests/) may use more. Prints each include that breaks a rule and fails when there is one.
#
#   scripts/check-layers.sh [SOURCE_TREE]
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2

# A folder, and the folders it may include besides itself. A file belongs to the first folder whose
# path begins its own.
rules='
runtime|
logbook/core|runtime
logbook/journal|logbook/core runtime
logbook/exchange|logbook/core logbook/journal runtime
logbook/print|logbook/core logbook/journal runtime
logbook/dialogs|logbook/core runtime
logbook/window|logbook/core logbook/journal logbook/exchange logbook/print logbook/dialogs runtime
logbook/cli/pdf|logbook/cli logbook/core logbook/journal logbook/exchange logbook/print runtime
logbook/cli|logbook/core logbook/journal logbook/exchange runtime
logbook/uninstall|logbook/core logbook/dialogs runtime
installer|runtime logbook/uninstall/template
'
# Where the logic lives that builds and tests without a display and without SQL, and what must start
# without loading Qt.
plain='logbook/core logbook/journal logbook/cli'

folders=
for folder in runtime logbook installer; do
    [ -d "$folder" ] && folders="$folders $folder"
done
[ -n "$folders" ] || {
    echo "check-layers: no source folders under $root" >&2
    exit 2
}

# shellcheck disable=SC2086
find $folders -type d -name tests -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print |
    sort | xargs grep -Hn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' /dev/null |
    awk -v rules="$rules" -v plain="$plain" '
BEGIN {
    count = split(rules, lines, "\n")
    n = 0
    for (i = 1; i <= count; i++) {
        if (lines[i] == "") continue
        split(lines[i], parts, "|")
        folder[++n] = parts[1]
        allowed[parts[1]] = parts[2]
    }
    split(plain, plainList, " ")
    for (i in plainList) isPlain[plainList[i]] = 1
    bad = 0
}
function within(path, dir) { return index(path, dir "/") == 1 }
function refuse(why) {
    printf "%s:%s: includes %s: %s\n", file, number, target, why
    bad = 1
}
{
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    number = rest; sub(/:.*/, "", number)
    if (!match(rest, /[<"][^>"]+[>"]/)) next
    target = substr(rest, RSTART + 1, RLENGTH - 2)
    owner = ""
    for (i = 1; i <= n && owner == ""; i++)
        if (within(file, folder[i])) owner = folder[i]
    if (owner == "") next
    if (owner in isPlain) {
        if (target ~ /^Qt[A-Za-z]*\// || target ~ /^Q[A-Z][A-Za-z]*$/) refuse("a Qt header in " owner)
        if (target ~ /(^|\/)sqlite3(ext)?\.h$/) refuse("an SQLite header in " owner " (only runtime/ holds SQL)")
    }
    if (target !~ /^(runtime|logbook|installer)\//) next
    if (within(target, owner)) next
    split(allowed[owner], may, " ")
    for (i in may) if (within(target, may[i])) next
    refuse(owner " may include only " (allowed[owner] == "" ? "itself" : "itself and " allowed[owner]))
}
END { exit bad }
'
