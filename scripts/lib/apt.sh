# What set-up takes from Debian: packages, which it installs, and files, which it only downloads.

apt_state=$build/apt
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")

as_root() {
    if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

# install_packages <package ...>: those that are missing.
install_packages() {
    command -v dpkg-query >/dev/null ||
        fail "this is not a Debian system" "Build on Debian 12, or in a container of it."
    local package missing=() log=$build/setup.log
    for package in "$@"; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    say "Installing ${missing[*]}"
    as_root dpkg --add-architecture i386 ||
        fail "could not enable 32-bit packages" "Run this as root, or as a user who may use sudo."
    # One unreachable source fails the update; only the installation can tell whether that matters.
    as_root apt-get update >"$log" 2>&1 || true
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}" >>"$log" 2>&1 ||
        fail "could not install the packages" "Read $log, check the network and apt's sources, and try again."
}

# private_apt <apt-get|apt-cache> [argument ...]
# apt with a state of our own, so that the machine's configuration stays as it is and no root is needed.
private_apt() {
    "$1" -o Dir::Etc::sourcelist="$apt_state/sources.list" -o Dir::Etc::sourceparts=/dev/null \
        -o Dir::State::lists="$apt_state/lists" -o Dir::Cache="$apt_state/cache" \
        -o APT::Sandbox::User=root -o Debug::NoLocking=true -o Acquire::Retries=3 "${@:2}"
}

# The machine's Debian archives, whichever form its own lists have, as source archives; and their backports.
list_archives() {
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    apt-get indextargets --no-release-info --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
        awk -v codename="$codename" -v keyring="$keyring" '
            $3 == "main" && $2 ~ "^(" codename "|(old)*stable)(-updates|-security)?$" {
                print "deb-src [signed-by=" keyring "]", $1, $2, $3
                if ($2 !~ "-") print "deb [signed-by=" keyring " arch=amd64]", $1, codename "-backports", $3
            }' | sort -u
}

# update_private_apt <log>
update_private_apt() {
    mkdir -p "$apt_state"/{lists/partial,cache/archives/partial}
    list_archives >"$apt_state/sources.list"
    [[ -s $apt_state/sources.list ]] ||
        fail "apt knows no Debian archive" "Add Debian's main archive to apt's sources and try again."
    # One unreachable archive fails the update; only the downloads can tell whether that matters.
    private_apt apt-get update >>"$1" 2>&1 || true
}
