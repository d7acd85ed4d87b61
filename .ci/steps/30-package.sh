#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root (the package never reaches this
# machine's own system) and checks what a user would get: the files and links, the conffile, the
# dependencies, the desktop entry and the AppStream metainfo.
set -euo pipefail
cd "$(dirname "$0")/../.."

tools=(dpkg-dev desktop-file-utils appstream)
missing=()
for p in "${tools[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

build=${VTME_PACKAGE_BUILD_DIR:-build-packaging-deb}
deb=$(packaging/build-deb.sh "$build")

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root/fs"
dpkg-deb -e "$deb" "$root/control"

problems=0
fail() {
    echo "package: $*"
    problems=$((problems + 1))
}

app=usr/lib/vantrel-map-editor
id=example.wexal.VantrelMapEditor

# Exactly these files and links, nothing stray.
expected=(
    etc/vantrel-map-editor/vtme.ini
    usr/bin/vtme
    usr/bin/vtme-render
    "$app/vtme"
    "$app/vtme.ini"
    "usr/share/applications/$id.desktop"
    "usr/share/metainfo/$id.metainfo.xml"
    usr/share/man/man1/vtme.1.gz
    usr/share/man/man1/vtme-render.1.gz
)
sizes=(32 48 256)
for s in "${sizes[@]}"; do
    expected+=("usr/share/icons/hicolor/${s}x${s}/apps/$id.png")
done
actual=$(cd "$root/fs" && find . ! -type d | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[[ "$actual" == "$wanted" ]] || fail "contents differ from the expected list:
$(diff <(echo "$wanted") <(echo "$actual") || true)"

# The settings: a conffile in /etc, reached through a link beside the executable.
[[ -f $root/fs/etc/vantrel-map-editor/vtme.ini && ! -L $root/fs/etc/vantrel-map-editor/vtme.ini ]] ||
    fail "/etc/vantrel-map-editor/vtme.ini is not a regular file"
cmp -s res/vtme.ini "$root/fs/etc/vantrel-map-editor/vtme.ini" ||
    fail "/etc/vantrel-map-editor/vtme.ini is not the default settings file"
[[ $(cat "$root/control/conffiles") == /etc/vantrel-map-editor/vtme.ini ]] ||
    fail "conffiles does not list exactly /etc/vantrel-map-editor/vtme.ini"
[[ $(readlink "$root/fs/$app/vtme.ini") == /etc/vantrel-map-editor/vtme.ini ]] ||
    fail "/$app/vtme.ini is not a link to /etc/vantrel-map-editor/vtme.ini"

# The editor and the command that starts it.
[[ -f $root/fs/$app/vtme && ! -L $root/fs/$app/vtme ]] || fail "/$app/vtme is not a file"
[[ $(head -c 4 "$root/fs/$app/vtme" | od -An -c | tr -d ' ') == 177ELF ]] ||
    fail "/$app/vtme is not an ELF program"
readelf -d "$root/fs/$app/vtme" | grep -q -E 'RPATH|RUNPATH' && fail "/$app/vtme carries a run path"
[[ $(readlink "$root/fs/usr/bin/vtme") == ../lib/vantrel-map-editor/vtme ]] ||
    fail "/usr/bin/vtme is not the relative link ../lib/vantrel-map-editor/vtme"
[[ $(readlink -f "$root/fs/usr/bin/vtme") == "$(readlink -f "$root/fs/$app/vtme")" ]] ||
    fail "/usr/bin/vtme does not lead to the editor"

# Modes and owners as dpkg will lay them down.
listing=$(dpkg-deb -c "$deb")
grep -v -q ' root/root ' <<<"$listing" && fail "entries not owned by root:
$(grep -v ' root/root ' <<<"$listing")"
grep -q "^-rwxr-xr-x .* \./$app/vtme\$" <<<"$listing" || fail "/$app/vtme is not mode 0755"
grep -q "^-rwxr-xr-x .* \./usr/bin/vtme-render\$" <<<"$listing" || fail "/usr/bin/vtme-render is not mode 0755"
grep -E '^-' <<<"$listing" | grep -v -e "\./$app/vtme\$" -e "\./usr/bin/vtme-render\$" | grep -v -q '^-rw-r--r-- ' &&
    fail "data files not mode 0644"

# Icons: PNG files of the size their folder names (width and height from the IHDR chunk).
png_size() {
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}
for s in "${sizes[@]}"; do
    icon=$root/fs/usr/share/icons/hicolor/${s}x${s}/apps/$id.png
    [[ -f $icon && $(png_size "$icon") == "${s}x${s}" ]] || fail "icon $icon is not ${s}x${s}"
done

# Dependencies found by dpkg-shlibdeps: Qt's libraries, libqt6gui6 also for the xcb plugin
# that Qt loads at run time.
depends=$(sed -n 's/^Depends: //p' "$root/control/control")
names=$(tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }')
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
    grep -q -x -F "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done
for field in Package Version Architecture Maintainer Description Section; do
    grep -q "^$field: ." "$root/control/control" || fail "control lacks $field"
done

# The desktop files, as the desktop's own tools read them.
desktop-file-validate "$root/fs/usr/share/applications/$id.desktop" ||
    fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate-tree --no-net "$root/fs" ||
    fail "appstreamcli rejects the metainfo or misses what it names"

# Upgrades keep a user's edits: dpkg with its own database in a scratch root installs the
# package, the user edits the settings, a newer build of the package replaces it. Removing
# keeps the settings; purging takes them away.
if [[ $(id -u) -eq 0 ]]; then
    version=$(dpkg-deb --field "$deb" Version)
    (cd "$build" && cpack -G DEB -B "$root/newer" -D CPACK_PACKAGE_VERSION="$version+1") >/dev/null
    newer=("$root"/newer/vantrel-map-editor_*.deb)
    sys=$root/sys
    mkdir -p "$sys/var/lib/dpkg/info" "$sys/var/lib/dpkg/updates"
    touch "$sys/var/lib/dpkg/status"
    # dpkg looks for ldconfig and start-stop-daemon on the PATH before it does anything.
    pkg() {
        PATH=$PATH:/usr/sbin:/sbin dpkg --root="$sys" --log="$root/dpkg.log" --force-depends \
            "$@" >"$root/dpkg.out" 2>&1 || { cat "$root/dpkg.out"; return 1; }
    }
    ini=$sys/etc/vantrel-map-editor/vtme.ini
    pkg -i "$deb" || fail "dpkg cannot install the package into a scratch root"
    echo 'gridcolor=$C0C0C0' >>"$ini"
    pkg -i "${newer[0]}" || fail "dpkg cannot upgrade the package"
    [[ $(dpkg-query --admindir="$sys/var/lib/dpkg" -W -f='${Version}' vantrel-map-editor) == "$version+1" ]] ||
        fail "the upgrade did not take place"
    grep -q -x -F 'gridcolor=$C0C0C0' "$ini" || fail "the upgrade lost the user's settings"
    [[ $(readlink "$sys/$app/vtme.ini") == /etc/vantrel-map-editor/vtme.ini ]] ||
        fail "the upgrade lost the settings link"
    pkg -r vantrel-map-editor || fail "dpkg cannot remove the package"
    [[ -f $ini && ! -e $sys/$app ]] || fail "removing did not keep just the settings"
    pkg -P vantrel-map-editor || fail "dpkg cannot purge the package"
    [[ ! -e $ini ]] || fail "purging left the settings behind"
else
    echo "package: upgrade check skipped, dpkg needs root to unpack into a scratch root"
fi

if [[ $problems -gt 0 ]]; then
    echo "package: $problems problem(s) in $deb"
    exit 1
fi
echo "package: $deb checked"
dpkg-deb --field "$deb"
