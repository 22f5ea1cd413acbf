# Fetches Debian's sources of the codec and QR Code libraries and cross-builds them as static libraries.
# All of it stays in build/libraries: include/, lib/ and licenses/ are what cmake/ThirdParty.cmake reads.

libraries=$build/libraries
libraries_log=$build/libraries.log

# download_source <package> <version> [--tar-only]: into a new, empty current folder
download_source() {
    rm -rf "$libraries/download" && mkdir "$libraries/download" && cd "$libraries/download" &&
        private_apt apt-get source --download-only --only-source "${@:3}" "$1=$2"
} >>"$libraries_log" 2>&1

# fetch_source <package>: the newest revision that downloads whole, else the newest upstream tarball. A mirror
# may list a revision and lack its patches.
fetch_source() (
    local package=$1 folder=$libraries/src/$1 version versions
    versions=$(private_apt apt-cache showsrc --only-source "$package" 2>>"$libraries_log" |
        awk '$1 == "Version:" { print $2 }' | sort -urV)
    for version in $versions; do
        if download_source "$package" "$version" &&
            dpkg-source --no-check --no-copy -x ./*.dsc "$folder" >>"$libraries_log" 2>&1; then
            say "Using $package $version"
            return
        fi
        rm -rf "$folder"
    done
    for version in $versions; do
        # The tarball counts even when the patch archive, which apt asks for too, is missing.
        download_source "$package" "$version" --tar-only || true
        mkdir -p "$folder"
        if tar -xf ./*.orig.tar.*[z2] -C "$folder" --strip-components=1 >>"$libraries_log" 2>&1; then
            say "Using $package ${version%-*} without Debian's patches"
            return
        fi
        rm -rf "$folder"
    done
    fail "could not fetch the source of $package" "Read $libraries_log, check the network, and try again."
)

build_libraries() {
    local recipe=$root/cmake/libraries
    cmake -S "$recipe" -B "$libraries/work" -G Ninja --toolchain "$root/cmake/Toolchain.cmake" \
        -DCMAKE_INSTALL_PREFIX="$libraries" -DSOURCES="$libraries/src" &&
        cmake --build "$libraries/work" && cmake --install "$libraries/work"
} >>"$libraries_log" 2>&1

# Everything that decides what the libraries are; when it changes they are made anew.
libraries_recipe() {
    cat "$root"/{scripts/lib/libraries.sh,cmake/Toolchain.cmake,cmake/libraries/CMakeLists.txt} \
        "$root"/cmake/libraries/*.patch | sha256sum
}

make_libraries() {
    local package recipe
    recipe=$(libraries_recipe)
    [[ $(cat "$libraries/.ready" 2>/dev/null) == "$recipe" ]] && return

    say "Fetching the libraries' sources"
    rm -rf "$libraries" "$libraries_log"
    mkdir -p "$libraries/src"
    update_private_apt "$libraries_log"
    for package in giflib libjpeg-turbo libpng1.6 qrencode tiff; do
        fetch_source "$package"
    done
    # Where libtiff cannot allocate it can leave counts that no longer match their lists, which it later reads
    # or writes past, and giflib reports it as damage. The patches keep the lists whole and the cause told.
    # One of libjpeg-turbo's patches passes faster over the coefficients that a reduced decode does not use, to
    # the same pixels; the other calls its encoder's SIMD kernels without the steps between, which cost a 32-bit
    # build more than a 64-bit one, and joins those of a block, to the same bytes. A patch is named after its
    # package, then what it mends.
    local patch
    for package in giflib libjpeg-turbo libpng1.6 qrencode tiff; do
        for patch in "$root/cmake/libraries/$package"-*.patch; do
            [[ -e $patch ]] || continue
            patch -d "$libraries/src/$package" -p1 --forward <"$patch" >>"$libraries_log" 2>&1 ||
                say "$package is used without $(basename "$patch")"
        done
    done

    say "Building the libraries"
    build_libraries || fail "could not build the libraries" "Read $libraries_log."
    rm -rf "$libraries"/{apt,download,work}
    echo "$recipe" >"$libraries/.ready"
}
