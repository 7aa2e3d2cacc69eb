#!/usr/bin/env python3
"""Checks Windows Installer packages as administrators' validation tools do.

    scripts/check-msi.py PACKAGE.msi...

Reads each package's tables as msitools exports them (msiinfo) and its files
as msiextract unpacks them, and applies these rules, named after Windows
Installer's internal consistency evaluators (ICE) where there is one:

  ICE38        a component in the user's profile is kept by an HKCU registry value
  ICE64        every folder a package makes in the profile is removed on uninstall
  ICE80        components under the 64-bit folders are 64-bit, and 64-bit
               components come only in a 64-bit package
  ICE91        a package for everyone puts nothing in a folder of one user's
               profile (files, shortcuts, a shortcut's working folder)
  shortcut     no shortcut is advertised: each names a file of its own component
  file-version a file with a version resource carries that version and its
               language in the File table; one without has none

Prints every finding as "PACKAGE: RULE: what"; exits 1 if there is any.
"""
import os
import struct
import subprocess
import sys
import tempfile

# The profile folders of one user whatever the package's scope, and those that
# are everyone's in a package for everyone (ALLUSERS=1).
USER_ONLY_FOLDERS = {
    "AppDataFolder", "LocalAppDataFolder", "PersonalFolder", "FavoritesFolder",
    "MyPicturesFolder", "NetHoodFolder", "PrintHoodFolder", "RecentFolder",
    "SendToFolder", "TempFolder",
}
SHARED_WHEN_ALLUSERS = {
    "DesktopFolder", "ProgramMenuFolder", "StartMenuFolder", "StartupFolder",
    "TemplateFolder", "AdminToolsFolder",
}
FOLDERS_64 = {"ProgramFiles64Folder", "CommonFiles64Folder", "System64Folder"}
FOLDERS_32 = {"ProgramFilesFolder", "CommonFilesFolder", "SystemFolder"}
PLATFORMS_64 = {"x64", "Intel64", "Arm64"}
# The tables the rules read. (Exporting a table with a binary column, such as
# Icon, would write its streams into the current folder.)
TABLES = {"Component", "Directory", "Feature", "File", "Property", "Registry", "RemoveFile",
          "Shortcut"}
COMPONENT_64BIT = 256
COMPONENT_REGISTRY_KEY_PATH = 4
HKCU = 1


class Package:
    """The tables of one package, each a list of rows (dicts by column name)."""

    def __init__(self, path):
        self.path = path
        present = set(run("msiinfo", "tables", path).split())
        self.tables = {name: self._export(name) for name in TABLES & present}
        self.template = next(line.split(":", 1)[1].strip()
                             for line in run("msiinfo", "suminfo", path).splitlines()
                             if line.startswith("Template:"))

    def _export(self, table):
        lines = run("msiinfo", "export", self.path, table).replace("\r\n", "\n").split("\n")
        columns = lines[0].split("\t")
        return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]

    def rows(self, table):
        return self.tables.get(table, [])

    def keyed(self, table, key):
        return {row[key]: row for row in self.rows(table)}

    def property(self, name):
        return self.keyed("Property", "Property").get(name, {}).get("Value", "")

    def per_machine(self):
        return self.property("ALLUSERS") == "1"

    def ancestors(self, directory):
        """The directory and every folder above it, nearest first."""
        parents = self.keyed("Directory", "Directory")
        chain = []
        while directory and directory not in chain:
            chain.append(directory)
            directory = parents.get(directory, {}).get("Directory_Parent", "")
        return chain

    def profile_folders(self):
        return USER_ONLY_FOLDERS | (set() if self.per_machine() else SHARED_WHEN_ALLUSERS)

    def in_profile(self, directory):
        return bool(self.profile_folders() & set(self.ancestors(directory)))

    def relative_path(self, directory):
        """The folder's path as msiextract unpacks it: the target names below
        the standard folders, which stand for nothing themselves."""
        names = []
        directories = self.keyed("Directory", "Directory")
        for folder in self.ancestors(directory):
            target = directories[folder]["DefaultDir"].split(":")[0]
            name = target.split("|")[-1]
            if directories[folder]["Directory_Parent"] and name != ".":
                names.append(name)
        return os.path.join(*reversed(names)) if names else ""


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def ice38(package):
    registry = package.keyed("Registry", "Registry")
    for component in package.rows("Component"):
        if not package.in_profile(component["Directory_"]):
            continue
        key_path = registry.get(component["KeyPath"])
        if (not int(component["Attributes"]) & COMPONENT_REGISTRY_KEY_PATH or key_path is None
                or int(key_path["Root"]) != HKCU):
            yield (f"component {component['Component']} lies in the user's profile "
                   f"({component['Directory_']}) but is not kept by an HKCU registry value")


def ice64(package):
    removed = {row["DirProperty"] for row in package.rows("RemoveFile") if not row["FileName"]}
    for directory in package.rows("Directory"):
        name = directory["Directory"]
        if name in package.profile_folders() or not package.in_profile(name):
            continue
        if name not in removed:
            yield f"folder {name} lies in the user's profile but no RemoveFile row removes it"


def ice80(package):
    platform = package.template.split(";")[0]
    for component in package.rows("Component"):
        is_64 = bool(int(component["Attributes"]) & COMPONENT_64BIT)
        folders = set(package.ancestors(component["Directory_"]))
        name = component["Component"]
        if is_64 and platform not in PLATFORMS_64:
            yield f"component {name} is 64-bit in a package for {platform or 'x86'}"
        if folders & FOLDERS_64 and not is_64:
            yield f"component {name} lies under {', '.join(folders & FOLDERS_64)} but is 32-bit"
        if folders & FOLDERS_32 and is_64:
            yield f"component {name} lies under {', '.join(folders & FOLDERS_32)} but is 64-bit"


def ice91(package):
    if not package.per_machine():
        return
    uses = [(f"component {row['Component']}", row["Directory_"]) for row in package.rows("Component")]
    for row in package.rows("Shortcut"):
        uses.append((f"shortcut {row['Shortcut']}", row["Directory_"]))
        uses.append((f"the working folder of shortcut {row['Shortcut']}", row["WkDir"]))
    for what, directory in uses:
        folders = USER_ONLY_FOLDERS & set(package.ancestors(directory))
        if folders:
            yield (f"{what} is in {', '.join(folders)}, one user's folder "
                   f"(the installing account's), in a package for everyone")


def shortcuts(package):
    features = package.keyed("Feature", "Feature")
    files = package.keyed("File", "File")
    for shortcut in package.rows("Shortcut"):
        name, target = shortcut["Shortcut"], shortcut["Target"]
        if target in features:
            yield f"shortcut {name} is advertised (its target is the feature {target})"
        elif target.startswith("[#") and target.endswith("]"):
            file = files.get(target[2:-1])
            if file is None or file["Component_"] != shortcut["Component_"]:
                yield f"shortcut {name} names {target}, not a file of its component"


def version_resource(path):
    """The fixed file version ("a.b.c.d") and the languages of a Windows binary's
    version resource, or None: read from its VS_VERSIONINFO block, found by its
    key and checked by the fixed information's signature."""
    with open(path, "rb") as file:
        data = file.read()
    start = data.find("VS_VERSION_INFO\0".encode("utf-16-le"))
    if start < 0:
        return None
    fixed = start - 6 + 40  # header (6 bytes), key (32), padding to 32 bits
    signature, _, high, low = struct.unpack_from("<4I", data, fixed)
    if signature != 0xFEEF04BD:
        return None
    version = f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"
    languages = []
    var = data.find("Translation\0".encode("utf-16-le"), start)
    if var >= 0:
        block = var - 6
        (value_length,) = struct.unpack_from("<H", data, block + 2)
        for offset in range(0, value_length, 4):
            languages.append(str(struct.unpack_from("<H", data, block + 32 + offset)[0]))
    return version, languages


def file_versions(package):
    directories = {row["Component"]: row["Directory_"] for row in package.rows("Component")}
    with tempfile.TemporaryDirectory() as unpacked:
        run("msiextract", "-C", unpacked, package.path)
        for file in package.rows("File"):
            name = file["FileName"].split("|")[-1]
            path = os.path.join(unpacked, package.relative_path(directories[file["Component_"]]), name)
            if not os.path.isfile(path):
                yield f"file {file['File']} ({name}) is not in the package's cabinet"
                continue
            resource = version_resource(path)
            if resource is None:
                if file["Version"]:
                    yield f"{name} has no version resource but the version {file['Version']}"
                continue
            version, languages = resource
            if file["Version"] != version:
                yield f"{name} has the version {file['Version'] or '(none)'}, its resource says {version}"
            if sorted(filter(None, file["Language"].split(","))) != sorted(languages):
                yield (f"{name} has the language {file['Language'] or '(none)'}, "
                       f"its resource says {','.join(languages) or '(none)'}")


RULES = {
    "ICE38": ice38,
    "ICE64": ice64,
    "ICE80": ice80,
    "ICE91": ice91,
    "shortcut": shortcuts,
    "file-version": file_versions,
}


def main(paths):
    if not paths:
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    failed = False
    for path in paths:
        try:
            package = Package(path)
        except (OSError, subprocess.CalledProcessError) as error:
            detail = getattr(error, "stderr", "") or str(error)
            print(f"{path}: cannot be read as a Windows Installer package: {detail.strip()}",
                  file=sys.stderr)
            return 2
        findings = [f"{rule}: {finding}" for rule, check in RULES.items() for finding in check(package)]
        for finding in findings:
            print(f"{os.path.basename(path)}: {finding}")
        if not findings:
            print(f"{os.path.basename(path)}: passes {', '.join(RULES)}")
        failed = failed or bool(findings)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
