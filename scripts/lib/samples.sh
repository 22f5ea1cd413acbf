# Files that other programs wrote, from the sources of Debian packages that test with them: metafiles, which the
# fuzz driver seeds from and whose damaged ones it replays, RTF, which the text tests read as another reader
# does, compound files, which the archive tests hand to every reader of storages, and images, which the bitmap
# tests read as another reader does. None is copied into the repository.

samples=$build/samples
samples_log=$build/samples.log
metafile_sources=(libemf2svg libuemf libgdiplus graphicsmagick zint libemf freehep-vectorgraphics)
# The tests of RTF readers, writers and a word processor, with the RTF that they read and wrote; and a writer's example.
rtf_sources=(unrtf latex2rtf librtf-writer-perl pandoc abiword)
# Readers and writers of compound files, converters of documents and a signer of installers, with the Word
# documents, Excel workbooks and charts, Outlook messages, PowerPoint file, Visio and Zoner drawings and Windows
# Installer package that they test with.
storage_sources=(ruby-ole libemail-outlook-message-perl libole-storage-lite-perl abiword antiword freexl libytnef
    libspreadsheet-writeexcel-perl libimage-exiftool-perl libvisio libzmf osslsigncode)
# Image files of toolkits and converters, many of them damaged on purpose or by a fuzzer; and the small GIF files
# of a Word reader's patterns and symbols.
image_sources=(gdk-pixbuf graphicsmagick imagemagick wv libimage-exiftool-perl libexif jhead)
image_patterns=('*.bmp' '*.BMP' '*.gif' '*.GIF' '*.png' '*.PNG' '*.jpg' '*.JPG' '*.jpeg' '*.tga' '*.tif' '*.TIF' '*.tiff'
    '*.ico')
compound_signature='d0cf11e0a1b11ae1'

# fetch_sample_files <folder> <package ...> -- <pattern ...>
# Leaves in the folder the files of the packages' upstream sources that match, in the folders of the tarballs.
fetch_sample_files() {
    local folder=$1 package tarball packages=() patterns
    shift
    while [[ $1 != -- ]]; do packages+=("$1") && shift; done
    patterns=("${@:2}")
    rm -rf "$folder" && mkdir -p "$folder/download"
    for package in "${packages[@]}"; do
        # A security update's archive need not carry the upstream tarball, which the release's own then does.
        (cd "$folder/download" && {
            private_apt apt-get source --download-only --tar-only --only-source "$package" ||
                private_apt apt-get source --download-only --tar-only "$package/$codename"
        }) >>"$samples_log" 2>&1 || say "Could not fetch the source of $package; going on without its files"
    done
    for tarball in "$folder"/download/*.orig.tar.*; do
        [[ -e $tarball ]] || continue
        tar -xf "$tarball" -C "$folder" --wildcards "${patterns[@]}" 2>>"$samples_log" || true
    done
    rm -rf "$folder/download"
}

# A kind's mark stands beside its folder, whose readers take every file in it, and names the packages that the
# files came from: another list fetches them again.
samples_ready() {
    [[ -e $samples/.$1-ready && $(<"$samples/.$1-ready") == "${*:2}" ]]
}

mark_samples_ready() {
    echo "${*:2}" >"$samples/.$1-ready"
}

make_samples() {
    local metafiles=$samples/metafiles storages=$samples/storages file
    if ! samples_ready metafiles "${metafile_sources[@]}" || ! samples_ready rtf "${rtf_sources[@]}" ||
        ! samples_ready storages "${storage_sources[@]}" ||
        ! samples_ready images "${image_sources[@]}" "${image_patterns[@]}"; then
        say "Fetching other programs' metafiles, RTF, compound files and images"
        update_private_apt "$samples_log"
    fi
    if ! samples_ready metafiles "${metafile_sources[@]}"; then
        rm -rf "$metafiles"
        fetch_sample_files "$metafiles/download" "${metafile_sources[@]}" -- '*.emf' '*.wmf' '*.EMF' '*.WMF'
        # Damaged files are kept apart: they are replayed, but never seeds.
        mkdir -p "$metafiles/damaged"
        find "$metafiles/download" -type f -iname '*.[ew]mf' -path '*corrupt*' -exec mv -t "$metafiles/damaged" {} +
        find "$metafiles/download" -type f -iname '*.[ew]mf' -exec mv -t "$metafiles" {} +
        rm -rf "$metafiles/download"
        mark_samples_ready metafiles "${metafile_sources[@]}"
    fi
    if ! samples_ready rtf "${rtf_sources[@]}"; then
        fetch_sample_files "$samples/rtf" "${rtf_sources[@]}" -- '*.rtf' '*.RTF'
        mark_samples_ready rtf "${rtf_sources[@]}"
    fi
    if ! samples_ready storages "${storage_sources[@]}"; then
        rm -rf "$storages"
        fetch_sample_files "$storages/download" "${storage_sources[@]}" -- \
            '*.doc' '*.xls' '*.ppt' '*.vsd' '*.zmf' '*.msg' '*.msi' '*.ole'
        # Only what begins as a compound file does, under one folder; the names are the packages' own.
        mkdir -p "$storages"
        while IFS= read -r -d '' file; do
            [[ $(od -An -tx1 -N8 "$file" | tr -d ' \n') == "$compound_signature" ]] && mv -n -t "$storages" "$file"
        done < <(find "$storages/download" -type f -print0)
        rm -rf "$storages/download"
        mark_samples_ready storages "${storage_sources[@]}"
    fi
    if ! samples_ready images "${image_sources[@]}" "${image_patterns[@]}"; then
        fetch_sample_files "$samples/images" "${image_sources[@]}" -- "${image_patterns[@]}"
        mark_samples_ready images "${image_sources[@]}" "${image_patterns[@]}"
    fi
}
