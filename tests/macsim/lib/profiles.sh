# The hardware of each simulated Mac. Sourced by macsim (before the chroot) and by fake.sh.
# macsim_profile NAME sets MACSIM_MODEL, MACSIM_CHIP, MACSIM_BATTERY, MACSIM_TOUCHBAR and
# MACSIM_FANLESS (yes/no) and MACSIM_OS (the macOS version); false for an unknown name. Memory
# and processors are the host's on every profile (setup.d/30-tools.sh).
macsim_profile() {
    case "$1" in
    laptop)
        # 13-inch laptop with a Touch Bar, battery and AC power.
        MACSIM_MODEL=Mac14,7 MACSIM_CHIP="Apple M2"
        MACSIM_BATTERY=yes MACSIM_TOUCHBAR=yes MACSIM_FANLESS=no MACSIM_OS=15.3
        ;;
    desktop)
        # Desktop on AC only.
        MACSIM_MODEL=Mac14,13 MACSIM_CHIP="Apple M2 Max"
        MACSIM_BATTERY=no MACSIM_TOUCHBAR=no MACSIM_FANLESS=no MACSIM_OS=15.0
        ;;
    fanless)
        # Fanless laptop.
        MACSIM_MODEL=MacBookAir10,1 MACSIM_CHIP="Apple M1"
        MACSIM_BATTERY=yes MACSIM_TOUCHBAR=no MACSIM_FANLESS=yes MACSIM_OS=15.1.1
        ;;
    *) return 1 ;;
    esac
}
