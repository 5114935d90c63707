# Sourced by run.sh and test.sh: installs the Debian packages the build needs, only when missing.
korvanti_packages=(g++ cmake pkg-config libboost-dev libode-dev ruby3.1-dev libgtest-dev
                   libbenchmark-dev clang libclang-rt-14-dev)

korvanti_ensure_deps() {
    local missing=() pkg
    for pkg in "${korvanti_packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing missing packages: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
}

korvanti_jobs() {
    echo "${KORVANTI_JOBS:-$(nproc)}"
}
