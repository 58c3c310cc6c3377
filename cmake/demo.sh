#!/bin/sh
# Shows Zapdir and Telcwd at work on a tree made here for the purpose, never on the
# user's own files.
set -u
demo=$1
rm -rf "$demo"
mkdir -p "$demo/PROJECT/BUILD/OBJ" "$demo/KEEP"
cd "$demo" || exit 1
touch PROJECT/BUILD/OBJ/MAIN.OBJ PROJECT/BUILD/OBJ/UTIL.OBJ KEEP/NOTES.TXT
touch KEEP/LOCKED.TXT && chmod a-w KEEP/LOCKED.TXT

# Each command is printed as a user would type it in a Unix shell and then run
# as printed, by sh, so that pasting it into a shell does the same.
PATH=$(dirname "$ZAPDIR"):$(dirname "$TELCWD"):$PATH
export PATH
show() {
    echo
    echo "\$ $1"
    sh -c "$1"
    echo "exit status $?"
}

echo "Demonstration tree in $demo:"
find . | sort
show "zapdir 'PROJECT/BUILD/OBJ/*.*'"
show "zapdir KEEP/"
show "zapdir NOWHERE/FILE.TXT"
echo
echo "Left behind:"
find . | sort
show "zapdir '/?'"
show "cd KEEP && telcwd"
echo
echo "The same sources built for DOS and Windows:"
for program in "$BUILD"/ZAPDIR.EXE "$BUILD"/TELCWD.EXE "$BUILD"/windows/zapdir.exe "$BUILD"/windows/telcwd.exe; do
    [ -f "$program" ] && echo "  $program: $(wc -c < "$program") bytes"
done
exit 0
