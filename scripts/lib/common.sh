# Shared by all scripts: where things are, how a script speaks, and the Wine prefix.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$root/build
emulation=$build/emulation
emulated_wine=$emulation/lib/wine/wine

export WINEPREFIX=$build/wine
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# Left to itself, Wine puts its own TWAIN source manager in the place of the scripted one of the tests. And
# without a display its desktop process does nothing but hold the pipes of whichever test has started it.
export WINEDLLOVERRIDES="mscoree,mshtml=;explorer.exe,winedbg.exe,winemenubuilder.exe=d;twain_32=n,b"

say() { printf '==> %s\n' "$*" >&2; }

# fail <what failed> <what to do about it>
fail() {
    printf 'error: %s\n       %s\n' "$1" "$2" >&2
    exit 1
}

# exec_wine <program> [argument ...]: replaces this shell with a Windows program.
exec_wine() {
    [[ -d $emulation ]] || exec wine "$@"
    WINELOADERNOEXEC=1 exec "$emulated_wine-preloader" "$emulated_wine" "$@"
}

# Starts the prefix's server unless it runs; with it a process starts in 40 ms instead of a second. The server
# and Wine's services are kept off our pipes, or whoever reads those would wait for them to end.
start_wine() {
    mkdir -p "$WINEPREFIX"
    wineserver -k0 2>/dev/null && return
    # It also fails when another script has just started the server, and then Wine itself tells.
    wineserver -p120 </dev/null >/dev/null 2>&1 || true
    (exec_wine wineboot) </dev/null >"$build/wineboot.log" 2>&1 ||
        fail "Wine did not start" "Read $build/wineboot.log, or remove $WINEPREFIX and try again."
}

stop_wine() { wineserver -k >/dev/null 2>&1 && wineserver -w || true; }

windows_path() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }
