# Metafiles that other programs wrote, from the sources of Debian packages that test with them. The fuzz driver
# seeds from them, and replays the damaged ones. None is copied into the repository.

samples=$build/samples
samples_log=$build/samples.log
sample_sources=(libemf2svg libuemf libgdiplus)

make_samples() {
    local package tarball
    [[ -e $samples/.ready ]] && return
    say "Fetching metafiles to fuzz with"
    rm -rf "$samples" && mkdir -p "$samples"/{download,metafiles/damaged}
    update_private_apt "$samples_log"
    for package in "${sample_sources[@]}"; do
        (cd "$samples/download" && private_apt apt-get source --download-only --tar-only --only-source "$package") \
            >>"$samples_log" 2>&1 || say "Could not fetch the source of $package; going on without its metafiles"
    done
    for tarball in "$samples"/download/*.orig.tar.*; do
        [[ -e $tarball ]] || continue
        tar -xf "$tarball" -C "$samples/download" --wildcards '*.emf' '*.wmf' '*.EMF' '*.WMF' 2>>"$samples_log" || true
    done
    # Damaged files are kept apart: they are replayed, but never seeds.
    find "$samples/download" -type f -iname '*.[ew]mf' -path '*corrupt*' -exec mv -t "$samples/metafiles/damaged" {} +
    find "$samples/download" -type f -iname '*.[ew]mf' -exec mv -t "$samples/metafiles" {} +
    rm -rf "$samples/download"
    touch "$samples/.ready"
}
