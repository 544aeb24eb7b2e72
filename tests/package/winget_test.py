# SPDX-License-Identifier: MIT
"""Checks the winget manifests tools/release.sh wrote in DIST/winget against what winget's schemas
(1.6.0) require of a version, an installer and a default-locale manifest, and against the release:
both installers there, each with the SHA-256 of its file in DIST, nullsoft, per user, silent, the
uninstall key's name (read from the installer's script, as configured) as the product code.
Usage: winget_test.py DIST INSTALLER_NSI VERSION."""

import hashlib
import re
import sys
from pathlib import Path

import yaml

SCHEMA = "1.6.0"
# The schemas' patterns for the fields they constrain.
IDENTIFIER = re.compile(r"^[^\.\s\\/:\*\?\"<>\|\x01-\x1f]{1,32}(\.[^\.\s\\/:\*\?\"<>\|\x01-\x1f]{1,32}){1,7}$")
VERSION = re.compile(r"^[^\\/:\*\?\"<>\|\x01-\x1f]+$")
SHA256 = re.compile(r"^[A-Fa-f0-9]{64}$")
OS_VERSION = re.compile(r"^(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])"
                        r"(\.(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5]))"
                        r"{0,3}$")
REQUIRED = {
    "version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType", "ManifestVersion"],
    "installer": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType", "ManifestVersion"],
    "defaultLocale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName",
                      "License", "ShortDescription", "ManifestType", "ManifestVersion"],
}
# What the release's installer manifest must say of its installers.
INSTALLER = {"InstallerType": "nullsoft", "Scope": "user", "UpgradeBehavior": "install"}
ARCHITECTURES = {"x64": "win64", "x86": "win32"}
# The oldest Windows the program declares (cmake/windows.cmake): 7 SP1.
MINIMUM_OS = "6.1.7601.0"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def load(path, kind):
    manifest = yaml.safe_load(path.read_text(encoding="utf-8"))
    for field in REQUIRED[kind]:
        check(manifest.get(field) not in (None, ""), f"{path.name}: no {field}")
    check(manifest.get("ManifestType") == kind, f"{path.name}: ManifestType is {manifest.get('ManifestType')!r}")
    check(manifest.get("ManifestVersion") == SCHEMA, f"{path.name}: ManifestVersion {manifest.get('ManifestVersion')!r}")
    check(isinstance(manifest.get("PackageVersion"), str), f"{path.name}: PackageVersion is not a string")
    check(f"winget-manifest.{kind}.{SCHEMA}.schema.json" in path.read_text(), f"{path.name}: no schema line")
    return manifest


def main(argv):
    dist, script, version = Path(argv[0]), Path(argv[1]), argv[2]
    key = re.search(r'^!define UNINSTALL_KEY "[^"]*\\Uninstall\\([^"\\]+)"', script.read_text(), re.MULTILINE)
    if not check(key, f"{script} defines no UNINSTALL_KEY under Uninstall"):
        return report()
    app_id = key.group(1)
    folder = dist / "winget"
    paths = sorted(folder.glob("*.yaml"))
    identifier = next((p.stem for p in paths if p.stem.count(".") == 1), None)
    if not check(identifier and IDENTIFIER.match(identifier), f"no version manifest named by an identifier: {paths}"):
        return report()
    manifests = {kind: load(folder / name, kind) for kind, name in
                 (("version", f"{identifier}.yaml"), ("installer", f"{identifier}.installer.yaml"),
                  ("defaultLocale", f"{identifier}.locale.en-US.yaml"))}
    for kind, manifest in manifests.items():
        check(manifest["PackageIdentifier"] == identifier, f"{kind}: PackageIdentifier {manifest['PackageIdentifier']}")
        check(manifest["PackageVersion"] == version and VERSION.match(version), f"{kind}: version {manifest['PackageVersion']}")
    check(manifests["version"]["DefaultLocale"] == manifests["defaultLocale"]["PackageLocale"] == "en-US",
          "the default locale is not the locale manifest's")

    installer = manifests["installer"]
    for field, value in INSTALLER.items():
        check(installer.get(field) == value, f"installer: {field} is {installer.get(field)!r}, not {value!r}")
    check(installer.get("ProductCode") == app_id, f"installer: ProductCode {installer.get('ProductCode')!r} is not "
                                                  f"the uninstall key's name {app_id}")
    check(installer.get("MinimumOSVersion") == MINIMUM_OS and OS_VERSION.match(MINIMUM_OS),
          f"installer: MinimumOSVersion {installer.get('MinimumOSVersion')!r}")
    switches = installer.get("InstallerSwitches", {})
    check(switches.get("Silent") == switches.get("SilentWithProgress") == "/S", f"installer: switches {switches}")
    entries = {entry.get("Architecture"): entry for entry in installer["Installers"]}
    check(set(entries) == set(ARCHITECTURES), f"installer: architectures {sorted(entries)}")
    for architecture, entry in entries.items():
        name = f"tilemap-editor-{version}-{ARCHITECTURES.get(architecture)}-setup.exe"
        digest = entry.get("InstallerSha256", "")
        url = entry.get("InstallerUrl", "")
        check(SHA256.match(digest), f"{architecture}: InstallerSha256 {digest!r}")
        check(re.match(r"^https?://", url) and url.endswith("/" + name), f"{architecture}: InstallerUrl {url!r}")
        if check((dist / name).is_file(), f"{architecture}: no {name} in {dist}"):
            actual = hashlib.sha256((dist / name).read_bytes()).hexdigest()
            check(digest.lower() == actual, f"{architecture}: InstallerSha256 {digest} is not {name}'s {actual}")
    return report()


def report():
    for failure in failures:
        print(f"FAILED: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
