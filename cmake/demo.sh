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

show() {
    echo
    echo "\$ zapdir $1"
    "$ZAPDIR" "$1"
    echo "exit status $?"
}

echo "Demonstration tree in $demo:"
find . | sort
show 'PROJECT\BUILD\OBJ\*.*'
show 'KEEP\'
show 'NOWHERE\FILE.TXT'
echo
echo "Left behind:"
find . | sort
echo
echo '$ zapdir /?'
"$ZAPDIR" /?
echo "exit status $?"
echo
echo '$ cd KEEP && telcwd'
(cd KEEP && "$TELCWD")
echo "exit status $?"

echo
echo "The same sources built for DOS and Windows:"
for program in "$BUILD"/ZAPDIR.EXE "$BUILD"/TELCWD.EXE "$BUILD"/windows/zapdir.exe "$BUILD"/windows/telcwd.exe; do
    [ -f "$program" ] && echo "  $program: $(wc -c < "$program") bytes"
done
exit 0
