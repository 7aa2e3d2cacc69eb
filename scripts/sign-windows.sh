#!/usr/bin/env bash
# Signs Windows programs and packages in place with osslsigncode (Authenticode,
# SHA-256), when a certificate is given; without one it does nothing.
#   TV_SIGN_PFX=cert.pfx TV_SIGN_PASSWORD=... [TV_SIGN_TIMESTAMP=URL] \
#       scripts/sign-windows.sh FILE...
# TV_SIGN_TIMESTAMP names an RFC 3161 time-stamp server, so that the signature
# stays valid after the certificate expires. The password goes to
# osslsigncode through a pipe, never on a command line.
set -euo pipefail
[ -n "${TV_SIGN_PFX:-}" ] || exit 0
: "${TV_SIGN_PASSWORD:?TV_SIGN_PASSWORD must be set with TV_SIGN_PFX}"
timestamp=()
[ -n "${TV_SIGN_TIMESTAMP:-}" ] && timestamp=(-ts "$TV_SIGN_TIMESTAMP")
for file in "$@"; do
    osslsigncode sign -pkcs12 "$TV_SIGN_PFX" -readpass <(printf '%s' "$TV_SIGN_PASSWORD") \
        -h sha256 -n "Tarnvale PowerShell Generator" "${timestamp[@]}" \
        -in "$file" -out "$file.signed" >/dev/null ||
        { rm -f "$file.signed"; echo "Could not sign $file" >&2; exit 1; }
    mv "$file.signed" "$file"
done
