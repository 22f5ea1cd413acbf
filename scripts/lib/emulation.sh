# Some kernels, those of many virtual machines among them, run no 32-bit code. There the same 32-bit Wine runs
# under QEMU's user-mode emulator: several times slower, but with the same results. All of it stays in
# build/emulation, and common.sh takes Wine from there when that folder exists.

needs_emulation() { ! /lib/ld-linux.so.2 --version >/dev/null 2>&1; }

# From the backports: Debian 12's own QEMU takes most of a minute to reserve each process's address space.
fetch_emulator() (
    local log=$build/emulation.log
    update_private_apt "$log"
    cd "$emulation" &&
        private_apt apt-get download "qemu-user/$codename-backports" >>"$log" 2>&1 &&
        dpkg-deb --fsys-tarfile qemu-user_*.deb | tar -x --strip-components=2 ./usr/bin/qemu-i386 &&
        rm qemu-user_*.deb ||
        fail "could not fetch QEMU from Debian's backports" "Read $log, check the network, and try again."
)

make_emulation() {
    if ! needs_emulation; then
        rm -rf "$emulation"
        return
    fi
    # Its server is a 64-bit program, and serves 32-bit processes as well.
    install_packages wine64
    [[ -x $emulated_wine-preloader ]] && cmp -s /usr/lib/wine/wine "$emulated_wine" && return

    say "This kernel runs no 32-bit programs; setting Wine up under QEMU"
    rm -rf "$emulation"
    mkdir -p "$(dirname "$emulated_wine")"
    fetch_emulator
    # Wine finds its files relative to its loader, and starts each process through the "preloader" beside that.
    cp /usr/lib/wine/wine "$emulated_wine"
    ln -s /usr/lib/wine/wineserver "$emulation/lib/wine/"
    ln -s /usr/lib/i386-linux-gnu "$emulation/lib/"
    ln -s /usr/share "$emulation/"
    printf '#!/bin/sh\nexec "${0%%/*}/../../bin/qemu-i386" "$@"\n' >"$emulated_wine-preloader"
    chmod +x "$emulated_wine-preloader"
}
