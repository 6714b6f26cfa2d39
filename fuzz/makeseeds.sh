#!/usr/bin/env bash
# Writes the seed corpora of the harnesses (fuzz/corpus/<harness>/seed-*) from the file
# formats: small, valid files of each kind, written the way this program and Windows
# write them, plus a few with the quirks the readers must take. Regression inputs
# (fuzz/corpus/<harness>/regress-*) are kept as they are.
set -euo pipefail
cd "$(dirname "$0")"

seed() {  # seed HARNESS NAME TEXT (printf format: \r, \n, \t, \xNN)
    mkdir -p "corpus/$1"
    printf -- "$3" > "corpus/$1/seed-$2"
}

# Locale-free numbers.
n=fuzz_textnumbers
seed $n int '512'
seed $n negative '-2147483648'
seed $n too-large '2147483648'
seed $n real '  12.5e-3x'
seed $n column '0.100        '
seed $n stream-float '3.2e+009'
seed $n overflow '1e999'
seed $n fraction '+.5'
seed $n minus-zero '-0.000'
seed $n format-double 'g\x40\x05\x0a\x18\x2d\x44\x54\xfb\x21\x09\x40'

# Keyed values of the filters, and MeasureInfoLoad's header.
n=fuzz_keyedvalue
seed $n dc 'START:0\r\nEND:0\r\n'
seed $n gain 'START:0\r\nLINEAR:1.5\r\nEXPONENT:3.2e+009\r\n'
seed $n header 'SAMPLES:512\r\nFREQUENCY:1000.000     \r\nDISTANCE FLAG:1\r\nTIME FLAG:0\r\nDISTANCE INTERVAL:0.050        \r\nANTENNA SEPARATION:0.100        \r\nLAST TRACE:100\r\n'
seed $n prefix 'STARTX:7\r\nSTART: 3\r\nEND:abc\r\nFILTER:1\r\nEND:9\r\n'

# Filter definition files.
n=fuzz_filterlist
seed $n dc-timegain 'FILTER:1\r\nSTART:0\r\nEND:0\r\nFILTER:2\r\nSTART:0\r\nLINEAR:1\r\nEXPONENT:1\r\n'
gains=''
for _ in $(seq 32); do gains+='GAIN:1\r\n'; done
seed $n custom-gain "FILTER:3\r\n${gains}UPPER:10\r\nLOWER:0.1\r\n"
seed $n grids 'FILTER:4\r\nGRID:3\r\nFILTER:5\r\nGRID:11\r\n'
seed $n delmean 'FILTER:8\r\nFIRST:0\r\nLAST:0\r\nFILE:1\r\n'
seed $n agc-threshold 'FILTER:10\r\nSCALE:1000\r\nWINDOW:25\r\nFILTER:12\r\nLEVEL:100\r\n'
seed $n firs 'FILTER:11\r\nLOW:5\r\nHIGH:50\r\nFILTER:14\r\nLOW:5\r\nHIGH:50\r\nFILTER:13\r\nLOW:3\r\nHIGH:30\r\nSTART:10\r\n'
seed $n stray-lines 'FILTER:6\r\nSTART:10\r\nFILTER:1\r\nSTART:3\r\nEND:9\r\n'
seed $n unread-entries 'notes\r\nFILTER:8\r\nFIRST:0\r\nLAST:0\r\nFILE:1\r\nFILTER:42\r\nWINDOW:7\r\nSTRENGTH:3\r\nFILTER:1\r\nSTART:3\r\nGAIN:2\r\nEND:x9\r\nFOO:1\r\n\x00\x00junk\r\nFILTER:1\r\nSTART:4'

# Key/value files and project headers.
v1='VERSION:1\r\nNUMBER_OF_BASELINES:2\r\nBASELINE:1\r\nSTART_X:0.000        \r\nSTART_Y: 0.000        \r\nSTOP_X:10.000       \r\nSTOP_Y:0.000        \r\nNUMBER_OF_PROFILES:2\r\nLINE01\r\nX_LENGTH:0.000        \r\nX_ANGLE:90.000       \r\nX_DIST2BASE:2.500        \r\nLINE02\r\nX_LENGTH:0.000        \r\nX_ANGLE:270.000      \r\nX_DIST2BASE:5.000        \r\nBASELINE:2\r\nSTART_X:0.000        \r\nSTART_Y: 20.000       \r\nSTOP_X:10.000       \r\nSTOP_Y:20.000       \r\nNUMBER_OF_PROFILES:1\r\nLINE03\r\nX_LENGTH:1.000        \r\nX_ANGLE:45.500       \r\nX_DIST2BASE:0.000        \r\n'
v3='VERSION:3\r\nCHANNELS:2\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: 0.000\r\nSTOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:1\r\nLINE01\r\nX_LENGTH:0.000\r\nX_ANGLE:90.000\r\nX_DIST2BASE:1.000\r\n'
for n in fuzz_keyvaluefile fuzz_projectheader; do
    seed $n version1 "$v1"
    seed $n version3 "$v3"
    seed $n gps 'VERSION:4\r\nCHANNELS:2\r\nNUMBER_OF_PROFILES:2\r\nTRACK01\r\nTRACK02\r\n'
    seed $n comments '// made by hand\r\n\r\nNUMBER_OF_PROFILES : 3 \r\nA:B:C\r\nBASELINE 2\r\n'
done

# Profile headers, as the program writes them and as a recorder does.
n=fuzz_headerinfo
seed $n written 'SAMPLES:512\r\nFREQUENCY:6400.000     \r\nFREQUENCY STEPS:10\r\nSIGNAL POSITION:0.000        \r\nRAW SIGNAL POSITION:32767\r\nDISTANCE FLAG:1\r\nTIME FLAG:0\r\nPROGRAM FLAG:0\r\nEXTERNAL FLAG:0\r\nTIME INTERVAL:0.100        \r\nDISTANCE INTERVAL:0.050        \r\nOPERATOR:Ana\r\nCUSTOMER:Town\r\nSITE:  Main street\r\nANTENNAS:500 MHz shielded\r\nANTENNA ORIENTATION:NOT VALID FIELD\r\nANTENNA SEPARATION:0.180        \r\nCOMMENT:first line\r\nTIMEWINDOW:800.000      \r\nSTACKS:4\r\nSTACK EXPONENT:2\r\nSTACKING TIME:0.020        \r\nLAST TRACE:1200\r\nSTOP POSITION:60.000       \r\nSYSTEM CALIBRATION:0.0000156250\r\nSTART POSITION:0.000        \r\nSHORT FLAG:0\r\nINTERMEDIATE FLAG:0\r\nLONG FLAG:0\r\nPREPROCESSING:0\r\nHIGH:0\r\nLOW:0\r\nFIXED INCREMENT:0.000        \r\nFIXED MOVES UP:0\r\nFIXED MOVES DOWN:0\r\nFIXED POSITION:0.000        \r\nWHEEL CALIBRATION:0.000        \r\nPOSITIVE DIRECTION:1\r\nUNITS:metres\r\nQV_GPS_HEIGHT:1.500        \r\n'
seed $n minimal 'SAMPLES:512\n'
seed $n timed 'SAMPLES:256\r\nTIME FLAG:1\r\nTIME INTERVAL:0.5\r\nLAST TRACE:100\r\nSTART POSITION:10\r\nVENDOR KEY:kept\r\n'

# Marker files.
n=fuzz_markerlist
seed $n windows 'HEADER VERSION:100\r\n120\t45\t3\tpipe\r\n0\t0\t0\t\r\n40000\t511\t13\tcable  crossing\tnorth side \r\n7\t-2\t65535\tsigned type\r\n8\t9\t1\t\xe9tang\r\n'
seed $n version101 'HEADER VERSION:101\n1 2 3 spaced\n\n4\t5\t6'

# GPS coordinate files.
n=fuzz_coordinates
seed $n fixes '1\t2024-03-05\t07:08:09\t47.12345678901\tN\t8.50000000000 \tE\t412.3\tM\t0.0\r\n11\t2024-03-05\t07:08:09\t47.12355678901\tN\t8.50010000000 \tE\t412.5\tM\t0.0\r\n'
seed $n south-west '5\tD\tT\t33.5\ts\t18.5\tW\t12.3\tM\t0.0\n9\tD\tT\t33.6\tS\t18.6\tw\t-1\t\n'

# Projects with their profiles: project, header, markers, coordinates, samples, filters.
n=fuzz_project
sep='\n#%%#\n'
header='SAMPLES:4\r\nDISTANCE FLAG:1\r\nDISTANCE INTERVAL:0.5\r\nLAST TRACE:3\r\n'
markers='HEADER VERSION:100\r\n1\t2\t3\tpipe\r\n'
cor='1\tD\tT\t47.1\tN\t8.5\tE\t400\tM\t0.0\r\n3\tD\tT\t47.2\tN\t8.6\tE\t401\tM\t0.0\r\n'
filters='FILTER:1\r\nSTART:0\r\nEND:2\r\n'
seed $n version1 "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: 0.000\r\nSTOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:1\r\nP\r\nX_LENGTH:0.000\r\nX_ANGLE:90.000\r\nX_DIST2BASE:2.500\r\n${sep}${header}${sep}${markers}${sep}${sep}${sep}${filters}"
seed $n version2 "VERSION:2\r\nNUMBER_OF_PROFILES:1\r\nP\r\n${sep}${header}${sep}${markers}${sep}${cor}${sep}${sep}"
seed $n version3 "VERSION:3\r\nCHANNELS:2\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: 0.000\r\nSTOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:1\r\nP\r\nX_LENGTH:0.000\r\nX_ANGLE:90.000\r\nX_DIST2BASE:1.000\r\n${sep}${header}${sep}${markers}${sep}${sep}${sep}"
seed $n version4 "VERSION:4\r\nCHANNELS:2\r\nNUMBER_OF_PROFILES:1\r\nP\r\n${sep}${header}${sep}${markers}${sep}${cor}${sep}${sep}${filters}"

# The settings file (the store's own text format).
n=fuzz_settings
seed $n saved '[settings]\nZeroLevel=12\nVertScale=1\nProfOrder=0\nProfSize=1\nMaxProfile=6\nUnits=1\nTitleFlag=1\nTitleText=North field\nOrientation=0\nCoordOrder=1\nVelocity=@ByteArray(\\0\\0\\0\\0\\0\\0Y@)\nCurDir=/home/ana/qvx projects\nType%%20%%230=Pipe\nType%%20%%231=Cable\nMarkVis=1\n'
seed $n odd '[settings]\nMaxProfile=99\nVelocity=@ByteArray(abc)\nPalette=@ByteArray()\nZeroLevel=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x7f)\nTitleText=@ByteArray(\\xe9t\\xe9)\n'

# The writers and the renderers take their survey, settings and choices from the bytes
# (fuzzer/FuzzedDataProvider.h): the exports' golden files of the tests are bytes as
# good as any to start from, besides a few plain patterns.
for n in fuzz_dxfexport fuzz_textexports fuzz_renderers fuzz_views; do
    mkdir -p "corpus/$n"
    for golden in ../tests/app/golden/*; do
        cp "$golden" "corpus/$n/seed-golden-$(basename "$golden")"
    done
    seed $n zeros '\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
    seed $n ones '\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01'
    seed $n ramp '\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f'
done

# The cached map image: the program's own pictures (PNG), and what a service that is no
# map service may send.
n=fuzz_mapimage
mkdir -p "corpus/$n"
cp ../resources/about.png "corpus/$n/seed-about.png"
cp ../resources/background.png "corpus/$n/seed-background.png"
seed $n html '<html><body>Over quota</body></html>\x00\x00\x00\x00'
seed $n png-signature-only '\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00'

# The recent-file list and the frames' placements in the settings file (the store's own
# text format): as the program writes them, and with paths and records it must refuse.
n=fuzz_settingslists
seed $n saved '[Recent%%20File%%20List]\nFile1=/home/ana/qvx projects/North.qvx\nFile2=/home/ana/qvx projects/Project2.qvx\nFile3=/data/A&B site.qvx\n\n[settings]\nDataView=@ByteArray(,\\0\\0\\0\\0\\0\\0\\0\\x1\\0\\0\\0\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\n\\0\\0\\0\\x14\\0\\0\\0\\x90\\x1\\0\\0,\\x1\\0\\0)\nMapView=@ByteArray(,\\0\\0\\0\\0\\0\\0\\0\\x3\\0\\0\\0\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\0\\0\\0\\0\\0\\0\\0\\0\\x20\\x3\\0\\0X\\x2\\0\\0)\n'
seed $n odd '[Recent%%20File%%20List]\nFile1=\nFile2=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x7f)\nFile4=\\xe9t\\xe9.qvx\nFile9=/ignored.qvx\n\n[settings]\nDataView=@ByteArray(,\\0\\0\\0)\nMapView=@ByteArray(,\\0\\0\\0\\0\\0\\0\\0\\x1\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\x80\\0\\0\\0\\x80\\xff\\xff\\xff\\x7f\\xff\\xff\\xff\\x7f)\n'
