# Sourced by the scripts that run Windows programs: a Wine prefix of the build tree's own, an Xvfb
# display, and a warm wineserver whose output goes nowhere (a server that inherits a pipe keeps the
# reader of that pipe waiting for ever).
#
# The target is COMPANION_ARCH (x86_64, the default, or i686) when the file is sourced; wine_select
# switches later. Each tree has its own prefix, build/<arch>/wineprefix, a 64-bit one in both cases (the
# i686 programs run there as on 64-bit Windows, under the 32-bit loader). $WINE runs the target's
# programs; $WINE64 runs Wine's own tools (reg, cmd, taskkill) in the prefix.
#
# Drives of the prefix: no drive shows the Linux root, so a program under test that goes wrong can only
# write into the prefix and the two trees:
#   C:  the prefix's own drive_c
#   S:  the source tree
#   T:  the target's build tree (build/<arch>); the deepest drive wins, so its files are T:\..., not S:\build\...
#   Q:  a file system without free space (/proc), for the refusals that a full disk must cause
wine_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;winedbg.exe=d"
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
# Written into the prefix's marker: a prefix made by an older version of this file is made again.
wine_prefix_version=2

wine_select() {
    case $1 in
    x86_64) WINE=/usr/lib/wine/wine64 ;;
    i686) WINE=/usr/lib/wine/wine ;;
    *)
        echo "wine-env: unknown target '$1' (x86_64 or i686)" >&2
        return 2
        ;;
    esac
    wine_arch=$1
    wine_tree=$wine_root/build/$wine_arch
    wine_state=$wine_tree/wine.env
    export WINEPREFIX=$wine_tree/wineprefix
}

# Maps the drives the tests and tools need, and never one for the Linux root.
wine_map_drives() {
    local devices=$WINEPREFIX/dosdevices
    rm -f "$devices/z:"
    ln -sfn "$wine_root" "$devices/s:"
    ln -sfn "$wine_tree" "$devices/t:"
    ln -sfn /proc "$devices/q:"
}

wine_prepare_prefix() {
    [ "$(cat "$WINEPREFIX/.companion-ready" 2>/dev/null)" = "$wine_prefix_version" ] && return 0
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true # a server of the old prefix
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # No Mono or Gecko: their install prompts would wait for a click.
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d" \
        "$WINE64" wineboot -i </dev/null >/dev/null 2>&1
    "$WINESERVER" -w </dev/null >/dev/null 2>&1
    # A new prefix maps Z: to the Linux root, and the user's shell folders to the Linux home: a fault
    # under test must end in the prefix, so neither stays.
    rm -f "$WINEPREFIX/dosdevices/z:"
    local link
    for link in "$WINEPREFIX"/drive_c/users/*/*; do
        if [ -L "$link" ]; then
            rm -f "$link" && mkdir -p "$link"
        fi
    done
    wine_map_drives
    "$WINE64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
    "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
    "$WINESERVER" -w </dev/null >/dev/null 2>&1
    echo "$wine_prefix_version" >"$WINEPREFIX/.companion-ready"
}

wine_start() {
    wine_prepare_prefix
    wine_map_drives
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$fdfile" </dev/null >/dev/null 2>&1 &
    wine_xvfb_pid=$!
    for _ in $(seq 50); do [ -s "$fdfile" ] && break; sleep 0.1; done
    export DISPLAY=:$(head -n1 "$fdfile")
    rm -f "$fdfile"
    printf 'DISPLAY=%s\n' "$DISPLAY" >"$wine_state"
    "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true # already running: keep it
    "$WINE64" cmd /c exit </dev/null >/dev/null 2>&1 || true
    if [ "$WINE" != "$WINE64" ]; then
        "$WINE" cmd /c exit </dev/null >/dev/null 2>&1 || true
    fi
}

wine_stop() {
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
    [ -n "${wine_xvfb_pid:-}" ] && kill "$wine_xvfb_pid" 2>/dev/null || true
    wine_xvfb_pid=
    rm -f "$wine_state"
}

# Whether this machine runs the i686 programs: a tiny 32-bit program that exits 42, run under the
# 32-bit loader in the current prefix (after wine_start). Some kernels cannot execute 32-bit code, and
# the loader needs the package wine32:i386. Prints why not on failure.
wine_runs_32bit() {
    if [ ! -x /usr/lib/wine/wine ]; then
        echo "the 32-bit Wine loader /usr/lib/wine/wine is missing (package wine32:i386, tools/setup)"
        return 1
    fi
    local probe=$wine_root/build/i686/arch-probe/exit42.exe
    if [ ! -f "$probe" ]; then
        mkdir -p "$(dirname "$probe")"
        if ! echo 'int main(void) { return 42; }' |
            i686-w64-mingw32-gcc-win32 -x c - -static -o "$probe" 2>/dev/null; then
            echo "the i686 compiler could not build the probe program"
            return 1
        fi
    fi
    local rc=0
    timeout 120 /usr/lib/wine/wine "$probe" </dev/null >/dev/null 2>&1 || rc=$?
    if [ "$rc" != 42 ]; then
        echo "a 32-bit program did not run under /usr/lib/wine/wine (exit code $rc instead of 42)"
        return 1
    fi
}

wine_select "${COMPANION_ARCH:-x86_64}"
