"""Opens each DXF drawing given on the command line with ezdxf, the DXF library of the
distribution, and runs its audit. Exits non-zero when a file cannot be read, the audit
reports an error, or a drawing holds none of the entities it should."""

import sys

try:
    import ezdxf
except ImportError:
    sys.exit("ezdxf is missing: scripts/setup.sh installs python3-ezdxf")


def audit(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    for error in auditor.errors:
        print(f"{path}: error {error.code}: {error.message}")
    for fix in auditor.fixes:
        print(f"{path}: fixed {fix.code}: {fix.message}")
    entities = list(doc.modelspace())
    kinds = sorted({e.dxftype() for e in entities})
    print(f"{path}: {doc.dxfversion}, {len(entities)} entities {kinds}, layers {[l.dxf.name for l in doc.layers]}")
    if doc.dxfversion != "AC1009":
        print(f"{path}: not an R12 drawing")
        return False
    if not entities:
        print(f"{path}: no entities")
        return False
    return not auditor.has_errors


def main(paths):
    if not paths:
        sys.exit("usage: dxfaudit.py FILE.dxf...")
    ok = True
    for path in paths:
        try:
            ok = audit(path) and ok
        except Exception as exc:  # a reader that gives up is a failed audit
            print(f"{path}: cannot be read: {exc}")
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
