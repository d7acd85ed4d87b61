#!/usr/bin/env bash
# Builds the source package and the .deb from debian/ as a packager would (dpkg-buildpackage
# in a copy of the tree), runs lintian on the upload, and checks what a user would get: the
# layout, the conffile, the dependencies, the desktop entry and the AppStream metainfo. A
# second build, with DEB_BUILD_OPTIONS=nocheck and a newer version, upgrades the first in a
# scratch root (the package never reaches this machine's own system): the user's settings
# stay, and purging takes them away.
#
# Files the install rules add later (more icons, more programs with their manual pages) pass
# when they lie where such files belong; the layout below must always be there.
set -euo pipefail
cd "$(dirname "$0")/../.."

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
apt_get() { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }

tools=(dpkg-dev debhelper lintian desktop-file-utils appstream man-db git)
missing=()
for p in "${tools[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    apt_get update
    apt_get install -y --no-install-recommends "${missing[@]}"
fi
if ! dpkg-checkbuilddeps >/dev/null 2>&1; then
    apt_get update
    apt_get build-dep -y --no-install-recommends ./
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
problems=0
fail() {
    echo "package: $*"
    problems=$((problems + 1))
}

# The tree as committed plus what is not yet, without build folders or other ignored files.
export_tree() {
    mkdir -p "$1"
    local f
    while IFS= read -r -d '' f; do
        [[ -e $f || -L $f ]] && printf '%s\0' "$f"
    done < <(git ls-files -z --cached --others --exclude-standard) |
        xargs -0 -r cp --parents --no-dereference -t "$1"
}

src=$work/first/vantrel-map-editor
export_tree "$src"
echo "package: dpkg-buildpackage -us -uc"
(cd "$src" && dpkg-buildpackage -us -uc) >"$work/first.log" 2>&1 ||
    { tail -n 60 "$work/first.log"; echo "package: dpkg-buildpackage failed"; exit 1; }
version=$(cd "$src" && dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
changes=$work/first/vantrel-map-editor_${version}_${arch}.changes
deb=$work/first/vantrel-map-editor_${version}_${arch}.deb
for f in "$changes" "$deb" "$work/first/vantrel-map-editor_${version}.dsc" \
    "$work/first/vantrel-map-editor_${version}.tar.xz"; do
    [[ -f $f ]] || fail "dpkg-buildpackage made no $(basename "$f")"
done
[[ -f $deb ]] || exit 1

# The package build runs the tests of the file floor and of the map and settings
# libraries, and only those.
ran=$(sed -n 's/^.*tests passed, [0-9]* tests failed out of \([0-9]*\)$/\1/p' "$work/first.log")
[[ -n $ran && $ran -gt 0 ]] || fail "the package build ran no tests"
grep -q -E 'Test +#[0-9]+: tst_(io_|map|inisettings)' "$work/first.log" ||
    fail "the package build did not run the file floor, map and settings tests"
grep -E 'Test +#[0-9]+: ' "$work/first.log" | grep -v -q -E ': tst_(io_|map_|inisettings)' &&
    fail "the package build ran tests beyond the file floor and the map and settings libraries"

# The source package holds the sources, not build folders or version control.
tar -tf "$work/first/vantrel-map-editor_${version}.tar.xz" >"$work/source.list"
grep -q '^vantrel-map-editor/debian/rules$' "$work/source.list" || fail "source package lacks debian/rules"
grep -q '^vantrel-map-editor/LICENSE$' "$work/source.list" || fail "source package lacks LICENSE"
grep -E '/(\.git|obj-[^/]*|build|build-[^/]*)(/|$)' "$work/source.list" &&
    fail "source package holds build folders or version control"

# lintian: no error and no warning. There is no Debian bug for a first upload to close.
echo "package: lintian $(basename "$changes")"
lintian_status=0
lintian -I --suppress-tags initial-upload-closes-no-bugs --fail-on error,warning "$changes" \
    >"$work/lintian.out" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$work/lintian.out" || true
[[ $lintian_status -eq 0 ]] && ! grep -q -E '^[EW]: ' "$work/lintian.out" ||
    fail "lintian reports errors or warnings"

root=$work/root
mkdir -p "$root"
dpkg-deb -x "$deb" "$root/fs"
dpkg-deb -e "$deb" "$root/control"
fs=$root/fs
app=usr/lib/vantrel-map-editor
id=example.wexal.VantrelMapEditor
etc=etc/vantrel-map-editor

# The layout that must be there: the one list of installed files, its plain lines under
# usr/ and its "package:" lines as they stand.
required=()
while IFS= read -r line; do
    case $line in
    '#'* | '' | tree:*) ;;
    package:*) required+=("$(sed -E 's/^package:[[:space:]]*//' <<<"$line")") ;;
    *) required+=("usr/$line") ;;
    esac
done <packaging/installed-files.txt
[[ ${#required[@]} -gt 10 ]] || fail "packaging/installed-files.txt lists too little"
for f in "${required[@]}"; do
    [[ -e $fs/$f || -L $fs/$f ]] || fail "/$f is missing"
done
# Anything else only where such files belong: programs and their manual pages, icons of the
# editor, its documents, files of its own folders. A stray test program, library or header
# fails here.
allowed="^(usr/bin/[^/]+|$app/[^/]+|usr/share/man/man[1-8]/[^/]+\.[1-8]\.gz|usr/share/icons/hicolor/[^/]+/apps/$id\.(png|svg)|usr/share/doc/vantrel-map-editor/[^/]+|usr/share/vantrel-map-editor/.+|$etc/[^/]+)\$"
while IFS= read -r f; do
    grep -q -x -F "$f" < <(printf '%s\n' "${required[@]}") && continue
    [[ $f =~ $allowed ]] || fail "/$f lies outside the editor's places"
done < <(cd "$fs" && find . ! -type d | sed 's|^\./||' | sort)

# The settings: a conffile in /etc, reached through a link beside the executable.
[[ -f $fs/$etc/vtme.ini && ! -L $fs/$etc/vtme.ini ]] || fail "/$etc/vtme.ini is not a regular file"
cmp -s res/vtme.ini "$fs/$etc/vtme.ini" || fail "/$etc/vtme.ini is not the default settings file"
grep -q -x -F "/$etc/vtme.ini" "$root/control/conffiles" ||
    fail "conffiles does not list /$etc/vtme.ini"
[[ $(readlink "$fs/$app/vtme.ini") == "/$etc/vtme.ini" ]] ||
    fail "/$app/vtme.ini is not a link to /$etc/vtme.ini"

# The editor and the command that starts it.
[[ -f $fs/$app/vtme && ! -L $fs/$app/vtme ]] || fail "/$app/vtme is not a file"
[[ $(readlink "$fs/usr/bin/vtme") == ../lib/vantrel-map-editor/vtme ]] ||
    fail "/usr/bin/vtme is not the relative link ../lib/vantrel-map-editor/vtme"
[[ $(readlink -f "$fs/usr/bin/vtme") == "$(readlink -f "$fs/$app/vtme")" ]] ||
    fail "/usr/bin/vtme does not lead to the editor"
# Every program: stripped, without a run path; every command with a manual page.
while IFS= read -r f; do
    [[ $(head -c 4 "$fs/$f" | od -An -c | tr -d ' ') == 177ELF ]] || continue
    readelf -d "$fs/$f" | grep -q -E 'RPATH|RUNPATH' && fail "/$f carries a run path"
    readelf -S "$fs/$f" | grep -q -F '.symtab' && fail "/$f is not stripped"
done < <(cd "$fs" && find usr/bin "$app" -type f | sort)
for f in "$fs"/usr/bin/*; do
    [[ -f $fs/usr/share/man/man1/$(basename "$f").1.gz ]] || fail "/usr/bin/$(basename "$f") has no manual page"
done
[[ $(head -c 4 "$fs/$app/vtme" | od -An -c | tr -d ' ') == 177ELF ]] ||
    fail "/$app/vtme is not an ELF program"

# Modes and owners as dpkg will lay them down: programs 0755, all else 0644, all root's.
listing=$(dpkg-deb -c "$deb")
grep -v -q ' root/root ' <<<"$listing" && fail "entries not owned by root:
$(grep -v ' root/root ' <<<"$listing")"
grep -q "^-rwxr-xr-x .* \./$app/vtme\$" <<<"$listing" || fail "/$app/vtme is not mode 0755"
grep -q "^-rwxr-xr-x .* \./usr/bin/vtme-render\$" <<<"$listing" || fail "/usr/bin/vtme-render is not mode 0755"
grep -q "^-rwxr-xr-x .* \./$app/vtme-render-pictures\$" <<<"$listing" ||
    fail "/$app/vtme-render-pictures is not mode 0755"
# vtme-render itself links no Qt library: its text modes must not load one.
readelf -d "$fs/usr/bin/vtme-render" | grep -q 'NEEDED.*libQt' && fail "/usr/bin/vtme-render links Qt"
grep -E '^-' <<<"$listing" | grep -v -E " \./(usr/bin|$app)/[^/]+\$" | grep -v -q '^-rw-r--r-- ' &&
    fail "data files not mode 0644"

# Icons: PNG files of the size their folder names (width and height from the IHDR chunk).
png_size() {
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}
while IFS= read -r icon; do
    folder=$(basename "$(dirname "$(dirname "$icon")")")
    [[ $(png_size "$fs/$icon") == "$folder" ]] || fail "icon /$icon is not $folder"
done < <(cd "$fs" && find usr/share/icons/hicolor -path '*/[0-9]*x[0-9]*/apps/*.png' | sort)

# Dependencies found by dpkg-shlibdeps: Qt's libraries, libqt6gui6 also for the xcb plugin
# that Qt loads at run time.
depends=$(sed -n 's/^Depends: //p' "$root/control/control")
names=$(tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }')
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
    grep -q -x -F "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done
for field in Package Version Architecture Maintainer Description Section Homepage; do
    grep -q "^$field: ." "$root/control/control" || fail "control lacks $field"
done

# The desktop files, as the desktop's own tools read them.
for entry in "$fs"/usr/share/applications/*.desktop; do
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects $(basename "$entry")"
done
for meta in "$fs"/usr/share/metainfo/*.xml; do
    appstreamcli validate --no-net --pedantic "$meta" || fail "appstreamcli rejects $(basename "$meta")"
done
appstreamcli validate-tree --no-net "$fs" || fail "appstreamcli misses what the metainfo names"

# A newer version built with nocheck: no test is built or run.
newer_src=$work/newer/vantrel-map-editor
export_tree "$newer_src"
newer_version=$version+1
{
    printf 'vantrel-map-editor (%s) unstable; urgency=medium\n\n' "$newer_version"
    printf '  * A newer build, for the upgrade check.\n\n'
    printf ' -- %s  %s\n\n' "$(cd "$src" && dpkg-parsechangelog -S Maintainer)" "$(date -R)"
    cat "$newer_src/debian/changelog"
} >"$work/changelog" && mv "$work/changelog" "$newer_src/debian/changelog"
echo "package: DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b ($newer_version)"
(cd "$newer_src" && DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b) >"$work/newer.log" 2>&1 ||
    { tail -n 60 "$work/newer.log"; echo "package: the nocheck build failed"; exit 1; }
newer=$work/newer/vantrel-map-editor_${newer_version}_${arch}.deb
[[ -f $newer ]] || fail "the nocheck build made no $(basename "$newer")"
grep -q -E 'Test +#[0-9]+:|tests passed' "$work/newer.log" && fail "the nocheck build ran tests"
[[ -z $(find "$newer_src"/obj-* -path '*/tests/*' -type f -name 'tst_*' 2>/dev/null) ]] ||
    fail "the nocheck build built test programs"

# Upgrades keep a user's edits: dpkg with its own database in a scratch root installs the
# package, the user edits the settings, the newer package replaces it. Removing keeps the
# settings; purging takes them away.
if [[ $(id -u) -eq 0 ]]; then
    sys=$root/sys
    mkdir -p "$sys/var/lib/dpkg/info" "$sys/var/lib/dpkg/updates"
    touch "$sys/var/lib/dpkg/status"
    # dpkg looks for ldconfig and start-stop-daemon on the PATH before it does anything.
    pkg() {
        PATH=$PATH:/usr/sbin:/sbin dpkg --root="$sys" --log="$root/dpkg.log" --force-depends \
            "$@" >"$root/dpkg.out" 2>&1 || { cat "$root/dpkg.out"; return 1; }
    }
    ini=$sys/$etc/vtme.ini
    pkg -i "$deb" || fail "dpkg cannot install the package into a scratch root"
    echo 'gridcolor=$C0C0C0' >>"$ini"
    pkg -i "$newer" || fail "dpkg cannot upgrade the package"
    [[ $(dpkg-query --admindir="$sys/var/lib/dpkg" -W -f='${Version}' vantrel-map-editor) == "$newer_version" ]] ||
        fail "the upgrade did not take place"
    grep -q -x -F 'gridcolor=$C0C0C0' "$ini" || fail "the upgrade lost the user's settings"
    [[ $(readlink "$sys/$app/vtme.ini") == "/$etc/vtme.ini" ]] || fail "the upgrade lost the settings link"
    pkg -r vantrel-map-editor || fail "dpkg cannot remove the package"
    [[ -f $ini && ! -e $sys/$app && ! -e $sys/usr/bin/vtme ]] || fail "removing did not keep just the settings"
    pkg -P vantrel-map-editor || fail "dpkg cannot purge the package"
    [[ ! -e $ini && ! -e $sys/$etc ]] || fail "purging left the settings behind"
else
    echo "package: upgrade check skipped, dpkg needs root to unpack into a scratch root"
fi

if [[ $problems -gt 0 ]]; then
    echo "package: $problems problem(s) in $deb"
    exit 1
fi
echo "package: $(basename "$deb") and its source package checked"
dpkg-deb --field "$deb"
