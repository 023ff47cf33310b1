#!/usr/bin/env python3
"""Writes a dpkg status file for a scratch root (dpkg --root) that holds only what a package
would need of this machine: the installed packages its Depends line names, with the packages
those depend on in turn, as this machine's own status records them. A package that installs into
such a root needs nothing else; one that depends on a package left out is refused by dpkg, naming
it. Alternatives are met by the first one installed or provided here; a dependency nothing here
meets is left for dpkg to name.

Usage: scratch-status.py "DEPENDS" OUT [EXCLUDED...]   (EXCLUDED: packages never taken, such as
the one that will be installed into the root)"""
import re
import sys


def names(field):
    """Each dependency of a Depends line as its alternatives' package names."""
    for dep in filter(None, (d.strip() for d in field.split(','))):
        yield [re.split(r'[\s(:]', alt.strip(), maxsplit=1)[0] for alt in dep.split('|')]


def main():
    depends, out, excluded = sys.argv[1], sys.argv[2], set(sys.argv[3:])
    stanzas = {}
    provides = {}
    for block in open('/var/lib/dpkg/status', encoding='utf-8').read().split('\n\n'):
        fields = dict(re.findall(r'^([\w-]+): ?(.*(?:\n .*)*)', block, re.M))
        if 'Package' not in fields or not fields.get('Status', '').endswith(' installed'):
            continue
        stanzas.setdefault(fields['Package'], []).append((block.strip(), fields))
        for provided in names(fields.get('Provides', '')):
            provides.setdefault(provided[0], fields['Package'])
    taken, todo = set(), [depends]
    while todo:
        for alternatives in names(todo.pop()):
            for name in alternatives:
                package = name if name in stanzas else provides.get(name)
                if package and package not in excluded:
                    if package not in taken:
                        taken.add(package)
                        for _, fields in stanzas[package]:
                            todo.append(fields.get('Depends', '') + ',' + fields.get('Pre-Depends', ''))
                    break
    with open(out, 'w', encoding='utf-8') as f:
        for package in sorted(taken):
            for block, _ in stanzas[package]:
                f.write(block + '\n\n')
    print('\n'.join(sorted(taken)))


main()
