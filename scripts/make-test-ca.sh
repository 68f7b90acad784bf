#!/bin/sh
# Makes a throw-away certificate authority for the fake web service in <dir>:
#   ca.pem, ca.key              the CA (the client's CaFile)
#   server.pem, server.key      server certificate for 127.0.0.1 and localhost
#   wrong-host.pem, wrong-host.key  server certificate for another host name only
# For tests and demonstrations; never trust this CA anywhere else.
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 <dir>" >&2
    exit 2
fi
dir=$1
mkdir -p "$dir"
cd "$dir"

ec="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"

openssl req -x509 $ec -keyout ca.key -out ca.pem -days 3650 \
    -subj "/CN=zorv2velmar test CA" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

issue() {  # issue <name> <subjectAltName>
    openssl req $ec -keyout "$1.key" -out "$1.csr" -subj "/CN=$1" 2>/dev/null
    printf '%s\n' "subjectAltName=$2" "basicConstraints=CA:FALSE" \
        "keyUsage=critical,digitalSignature,keyEncipherment" "extendedKeyUsage=serverAuth" > "$1.ext"
    openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial \
        -out "$1.pem" -days 825 -extfile "$1.ext" 2>/dev/null
    rm -f "$1.csr" "$1.ext"
}

issue server "IP:127.0.0.1,DNS:localhost"
issue wrong-host "DNS:wrong-host.invalid"
rm -f ca.srl
chmod 600 ca.key server.key wrong-host.key
echo "test CA and certificates written to $dir"
