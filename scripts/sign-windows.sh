#!/usr/bin/env bash
# Signs Windows programs, libraries and packages in place with osslsigncode
# (Authenticode, SHA-256), when a certificate is given; without one it does
# nothing.
#   TV_SIGN_PFX=cert.pfx TV_SIGN_PASSWORD=... TV_SIGN_TIMESTAMP=URL \
#       scripts/sign-windows.sh FILE...
# TV_SIGN_TIMESTAMP names an RFC 3161 time-stamp server, so that the signature
# stays valid after the certificate expires. A signing without one is refused
# unless TV_SIGN_NO_TIMESTAMP=1 says it is meant (a throw-away certificate for
# a test run). A Windows Installer package (.msi) is signed with its
# MsiDigitalSignatureEx too, which covers the package's file times and
# attributes beside its content. The password goes to osslsigncode through a
# pipe, never on a command line.
set -euo pipefail
[ -n "${TV_SIGN_PFX:-}" ] || exit 0
: "${TV_SIGN_PASSWORD:?TV_SIGN_PASSWORD must be set with TV_SIGN_PFX}"
timestamp=()
if [ -n "${TV_SIGN_TIMESTAMP:-}" ]; then
    timestamp=(-ts "$TV_SIGN_TIMESTAMP")
elif [ "${TV_SIGN_NO_TIMESTAMP:-}" != 1 ]; then
    echo "No time-stamp server (TV_SIGN_TIMESTAMP): the signatures would stop being valid" \
        "when the certificate expires. Set TV_SIGN_NO_TIMESTAMP=1 to sign without one." >&2
    exit 1
fi
for file in "$@"; do
    kind=()
    [[ $file == *.msi ]] && kind=(-add-msi-dse)
    osslsigncode sign -pkcs12 "$TV_SIGN_PFX" -readpass <(printf '%s' "$TV_SIGN_PASSWORD") \
        -h sha256 -n "Tarnvale PowerShell Generator" "${timestamp[@]}" "${kind[@]}" \
        -in "$file" -out "$file.signed" >/dev/null ||
        { rm -f "$file.signed"; echo "Could not sign $file" >&2; exit 1; }
    mv "$file.signed" "$file"
done
