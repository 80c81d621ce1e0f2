#!/bin/sh
# The layer check on small trees: each case adds one file with one include to a tree that passes, and
# the check must pass or fail as the case says, naming the file when it fails.
set -u
check=$(cd "$(dirname "$0")/.." && pwd)/check-layers.sh
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT

# A tree that passes: each folder including what it may.
base() {
    rm -rf "$work/tree"
    for path in runtime/keyed/K.h logbook/core/C.h logbook/core/base/B.h logbook/journal/J.h \
        logbook/exchange/E.h logbook/print/P.h logbook/dialogs/D.h logbook/window/W.h logbook/cli/X.h \
        logbook/uninstall/U.h logbook/uninstall/template/T.h installer/core/I.h; do
        mkdir -p "$work/tree/$(dirname "$path")"
        echo '#pragma once' >"$work/tree/$path"
    done
    echo '#include "runtime/keyed/K.h"' >>"$work/tree/logbook/core/C.h"
    echo '#include "logbook/core/C.h"' >>"$work/tree/logbook/journal/J.h"
    printf '#include "logbook/journal/J.h"\n#include <QString>\n' >>"$work/tree/logbook/print/P.h"
    echo '#include "logbook/print/P.h"' >>"$work/tree/logbook/window/W.h"
}

failures=0
# expect|file|include line
while IFS='|' read -r expect file line; do
    [ -n "$expect" ] || continue
    base
    mkdir -p "$work/tree/$(dirname "$file")"
    printf '%s\n' "$line" >>"$work/tree/$file"
    output=$(sh "$check" "$work/tree" 2>&1)
    status=$?
    if [ "$expect" = pass ] && [ $status -ne 0 ]; then
        echo "expected to pass: $file: $line"
        echo "$output"
        failures=$((failures + 1))
    elif [ "$expect" = fail ] && { [ $status -ne 1 ] || ! echo "$output" | grep -q "^$file:"; }; then
        echo "expected to fail naming $file (status $status): $line"
        echo "$output"
        failures=$((failures + 1))
    fi
done <<'CASES'
pass|logbook/window/W.cpp|#include "logbook/dialogs/D.h"
pass|logbook/cli/X.cpp|#include "logbook/exchange/E.h"
pass|logbook/cli/pdf/X.cpp|#include "logbook/print/P.h"
pass|logbook/cli/pdf/X.cpp|#include <QString>
pass|logbook/uninstall/U.cpp|#include "logbook/core/base/B.h"
pass|installer/core/I.cpp|#include "logbook/uninstall/template/T.h"
pass|logbook/core/tests/CT.cpp|#include "logbook/journal/J.h"
pass|logbook/journal/tests/JT.cpp|#include <sqlite3.h>
pass|logbook/core/C.cpp|// #include "logbook/journal/J.h"
pass|logbook/dialogs/D.cpp|#include <QDialog>
pass|runtime/keyed/K.cpp|#include <sqlite3.h>
fail|logbook/core/C.cpp|#include "logbook/journal/J.h"
fail|logbook/core/base/B.cpp|  #  include "logbook/window/W.h"
fail|logbook/core/C.cpp|#include <QString>
fail|logbook/core/base/B.h|#include <QtCore/QString>
fail|logbook/journal/J.cpp|#include <sqlite3.h>
fail|logbook/journal/J.h|#include "sqlite3.h"
fail|runtime/keyed/K.cpp|#include "logbook/core/C.h"
fail|runtime/keyed/K.cpp|#include "installer/core/I.h"
fail|logbook/journal/J.cpp|#include "logbook/exchange/E.h"
fail|logbook/exchange/E.cpp|#include "logbook/print/P.h"
fail|logbook/print/P.cpp|#include "logbook/window/W.h"
fail|logbook/dialogs/D.cpp|#include "logbook/journal/J.h"
fail|logbook/cli/X.cpp|#include "logbook/window/W.h"
fail|logbook/cli/X.cpp|#include "logbook/print/P.h"
fail|logbook/cli/X.cpp|#include <QGuiApplication>
fail|logbook/uninstall/U.cpp|#include "logbook/exchange/E.h"
fail|installer/core/I.cpp|#include "logbook/uninstall/U.h"
fail|installer/core/I.cpp|#include "logbook/core/C.h"
CASES

# The tree itself passes as it stands.
base
if ! sh "$check" "$work/tree"; then
    echo "the base tree must pass"
    failures=$((failures + 1))
fi
[ $failures -eq 0 ]
