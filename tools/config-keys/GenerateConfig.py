#!/usr/bin/python3
"""Generates the typed configuration tree (C++) and the schema file
vxConfig.xml from the one key table ConfigKeys.txt, so the two cannot drift.

    GenerateConfig.py [--table ConfigKeys.txt] [--header H] [--source C] [--schema X]

The build writes the C++ files; the schema is written into runtime/ by hand
after a change of the table (the foundation tests check that it matches).
"""
import argparse
import os
import re
import sys
from xml.sax.saxutils import escape, quoteattr

TYPE_NAMES = {'b': 'boolean', 'i': 'int32', 's': 'string', 'p': 'password', 't': 'timestamp',
              'cb': 'boolean', 'ci': 'int32'}
KEY_CLASSES = {'b': 'TBooleanConfigNode', 'i': 'TInt32ConfigNode', 's': 'TStringConfigNode',
               'p': 'TPasswordConfigNode', 't': 'TTimeStampConfigNode',
               'cb': 'TCalculatedBooleanConfigNode', 'ci': 'TCalculatedInt32ConfigNode'}
DEFAULTS = {'b': 'False', 'i': '0', 's': '', 'p': '', 't': '', 'cb': 'False', 'ci': '0'}
ROOTS = ('List', 'Machine', 'User')
DETAIL_NAMES = ('default', 'title', 'access', 'secret', 'transient', 'calculation', 'explanation', 'constraint')
# Names a node class already uses for its own members.
RESERVED = {'ConfigService', 'VisitChildren'}
CPP_KEYWORDS = set('''alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t
char16_t char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export extern false
float for friend goto if inline int long mutable namespace new noexcept not not_eq nullptr operator or
or_eq private protected public register reinterpret_cast requires return short signed sizeof static
static_assert static_cast struct switch template this thread_local throw true try typedef typeid typename
union unsigned using virtual void volatile wchar_t while xor xor_eq'''.split())


class TableError(Exception):
    pass


class Key:
    def __init__(self, path, name, kind, extra):
        self.path, self.name, self.kind, self.extra = path, name, kind, extra
        self.details = {}

    @property
    def calculated(self):
        return self.kind in ('cb', 'ci')


class Node:
    def __init__(self, path):
        self.path = path
        self.name = path.rsplit('.', 1)[-1]
        self.children = []  # Key or Node, in schema order
        self.defined = False


def expand(text):
    """'Plugin{1..3}' -> ['Plugin1', 'Plugin2', 'Plugin3']."""
    m = re.search(r'\{(\d+)\.\.(\d+)\}', text)
    if not m:
        return [text]
    return [text[:m.start()] + str(i) + text[m.end():] for i in range(int(m.group(1)), int(m.group(2)) + 1)]


def identifier(name):
    ident = re.sub(r'[^A-Za-z0-9_]+', '_', name).strip('_')
    if not ident or ident[0].isdigit():
        ident = '_' + ident
    if ident in CPP_KEYWORDS or ident in RESERVED:
        ident += '_'
    return ident


def class_name(path):
    return 'TutConfig_' + path.replace('.', '_') + '_Node'


def read_table(filename):
    nodes = {}
    keys = {}
    in_details = False
    for number, raw in enumerate(open(filename, encoding='utf-8'), 1):
        line = raw.strip()
        where = '%s:%d' % (filename, number)
        if not line or line.startswith('#'):
            continue
        if line == '%% details':
            in_details = True
            continue
        if in_details:
            parts = [p.strip() for p in line.split('|')]
            key = keys.get(parts[0])
            if key is None:
                raise TableError('%s: no key %s' % (where, parts[0]))
            for item in parts[1:]:
                name, sep, value = item.partition('=')
                if not sep or name not in DETAIL_NAMES:
                    raise TableError('%s: bad detail %r' % (where, item))
                key.details[name] = value
            continue
        path_text, sep, rest = line.partition(': ')
        if not sep:
            raise TableError('%s: no ": " in node line' % where)
        for path in expand(path_text):
            node = nodes.setdefault(path, Node(path))
            if node.defined:
                raise TableError('%s: node %s given twice' % (where, path))
            node.defined = True
            if rest == '-':
                continue
            seen = set()
            for child in rest.split(', '):
                for item in expand(child):
                    if item.startswith('['):
                        if not item.endswith(']'):
                            raise TableError('%s: bad node child %r' % (where, item))
                        name = item[1:-1]
                        entry = nodes.setdefault(path + '.' + name, Node(path + '.' + name))
                    else:
                        extra = item.startswith('+')
                        name, _, kind = item.lstrip('+').rpartition(' ')
                        if kind not in TYPE_NAMES or not name:
                            raise TableError('%s: bad key %r' % (where, item))
                        entry = Key(path + '.' + name, name, kind, extra)
                        if entry.path in keys:
                            raise TableError('%s: key %s given twice' % (where, entry.path))
                        keys[entry.path] = entry
                    ident = identifier(name)
                    if name in seen or ident in seen:
                        raise TableError('%s: child %s twice in %s' % (where, name, path))
                    seen.update((name, ident))
                    node.children.append(entry)
    return nodes, keys


def check(nodes, keys):
    for node in nodes.values():
        if not node.defined:
            raise TableError('node %s has no line' % node.path)
    reached = set()

    def walk(node):
        reached.add(node.path)
        for child in node.children:
            if isinstance(child, Node):
                walk(child)
    for root in ROOTS:
        if root not in nodes:
            raise TableError('no node %s' % root)
        walk(nodes[root])
    stray = set(nodes) - reached
    if stray:
        raise TableError('nodes outside the tree: %s' % ', '.join(sorted(stray)))
    for key in keys.values():
        calc = key.details.get('calculation')
        if key.calculated and not calc:
            raise TableError('calculated key %s has no calculation' % key.path)
        if calc and not key.calculated:
            raise TableError('key %s has a calculation but is not calculated' % key.path)
        for used in re.findall(r"value\('([^']*)'\)", calc or ''):
            if used not in keys:
                raise TableError('calculation of %s reads unknown key %s' % (key.path, used))
        if key.details.get('secret') == 'yes' and key.kind not in ('s', 'p'):
            raise TableError('secret key %s is not text' % key.path)


def humanize(name):
    text = name.replace('_', ' ')
    text = re.sub(r'(?<=[a-z0-9])(?=[A-Z])', ' ', text)
    return re.sub(r'\s+', ' ', text).strip()


def title_of(key):
    if 'title' in key.details:
        return key.details['title']
    parent = key.path.rsplit('.', 2)
    if len(parent) == 3:
        return humanize(parent[1]) + ': ' + humanize(key.name)
    return humanize(key.name)


def access_of(key):
    if 'access' in key.details:
        return key.details['access']
    if key.details.get('secret') == 'yes':
        return '0'
    scope = key.path.split('.', 1)[0]
    if scope == 'User':
        return '1'
    if scope == 'Machine':
        return '0'
    if key.name != 'Enabled':
        if key.path.startswith('List.PostalSort.Periodical.Pallet.'):
            return '3'
        if key.path.startswith('List.PostalSort.Standard.Pallet.'):
            return '4'
    return '2'


def schema_text(nodes):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!-- The configuration keys of Roriravidev: names, types, defaults, calculations. -->',
           '<!-- Generated by tools/config-keys/GenerateConfig.py from ConfigKeys.txt. -->',
           '<config>']

    def element(tag, text, indent):
        out.append('%s<%s>%s</%s>' % (indent, tag, escape(text), tag))

    def emit(entry, depth):
        indent = '  ' * depth
        if isinstance(entry, Node):
            if not entry.children:
                out.append('%s<key name=%s/>' % (indent, quoteattr(entry.name)))
                return
            out.append('%s<key name=%s>' % (indent, quoteattr(entry.name)))
            for child in entry.children:
                emit(child, depth + 1)
            out.append('%s</key>' % indent)
            return
        attrs = 'name=%s type="%s" access="%s"' % (quoteattr(entry.name), TYPE_NAMES[entry.kind], access_of(entry))
        if entry.calculated:
            attrs += ' calculated="true"'
        if entry.details.get('secret') == 'yes':
            attrs += ' secret="true"'
        if entry.details.get('transient') == 'yes':
            attrs += ' transient="true"'
        out.append('%s<key %s>' % (indent, attrs))
        inner = indent + '  '
        element('title', title_of(entry), inner)
        if entry.calculated:
            element('calculation', entry.details['calculation'], inner)
        element('default', entry.details.get('default', DEFAULTS[entry.kind]), inner)
        for tag in ('explanation', 'constraint'):
            if tag in entry.details:
                element(tag, entry.details[tag], inner)
        out.append('%s</key>' % indent)

    for root in ROOTS:
        emit(nodes[root], 1)
    out.append('</config>')
    return '\n'.join(out) + '\n'


def tree_nodes(nodes):
    """Every node of the program's tree, children before their parents."""
    order = []

    def walk(node):
        for child in node.children:
            if isinstance(child, Node):
                walk(child)
        order.append(node)
    for root in ROOTS:
        walk(nodes[root])
    return order


def members(node):
    return [c for c in node.children if isinstance(c, Node) or not c.extra]


def class_declarations(nodes, name_of, children_of):
    """The node classes of a tree: name_of(path) names a node's class,
    children_of(node) gives the children it holds."""
    out = []
    for node in tree_nodes(nodes):
        cls = name_of(node.path)
        kids = children_of(node)
        out.append('class %s : public TConfigNode {' % cls)
        out.append('public:')
        out.append('    static constexpr int ChildCount = %d;' % len(kids))
        out.append('    explicit %s(TvxConfig* config);' % cls)
        out.append('    void VisitChildren(const TConfigTreeVisitor& visitor) const;')
        for child in kids:
            kind = name_of(child.path) if isinstance(child, Node) else KEY_CLASSES[child.kind]
            out.append('    %s %s;' % (kind, identifier(child.name)))
        out.append('};')
        out.append('')
    return out


def cpp_string(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def class_definitions(nodes, name_of, children_of):
    """The constructors and child walks of a tree's node classes."""
    out = []
    for node in tree_nodes(nodes):
        cls = name_of(node.path)
        kids = children_of(node)
        inits = ['TConfigNode(config)']
        for child in kids:
            if isinstance(child, Node):
                inits.append('%s(config)' % identifier(child.name))
            else:
                inits.append('%s(config, %s)' % (identifier(child.name), cpp_string(child.path)))
        out.append('%s::%s(TvxConfig* config)' % (cls, cls))
        out.append('    : ' + ',\n      '.join(inits))
        out.append('{')
        out.append('}')
        out.append('')
        param = 'visitor' if kids else ''
        out.append('void %s::VisitChildren(const TConfigTreeVisitor& %s) const' % (cls, param))
        out.append('{')
        for child in kids:
            ident = identifier(child.name)
            if isinstance(child, Node):
                out.append('    visitor.Node(%s, %s, %s::ChildCount);' % (cpp_string(child.path), ident, name_of(child.path)))
                out.append('    %s.VisitChildren(visitor);' % ident)
            else:
                out.append('    visitor.Key(%s, KeyClassOf(%s));' % (ident, ident))
        out.append('}')
        out.append('')
    return out


def header_text(nodes):
    out = ['// The node classes of the configuration tree, one per node path, each',
           '// holding its children in schema order. Generated by',
           '// tools/config-keys/GenerateConfig.py from ConfigKeys.txt: do not edit.',
           '#pragma once', '', '#include "foundation/config/TConfigType.h"', '']
    return '\n'.join(out + class_declarations(nodes, class_name, members))


def source_text(nodes):
    out = ['// Constructors and child walks of the configuration tree\'s node classes.',
           '// Generated by tools/config-keys/GenerateConfig.py from ConfigKeys.txt: do not edit.',
           '#include "foundation/config/utConfigNodes.h"', '']
    return '\n'.join(out + class_definitions(nodes, class_name, members))


def write(filename, text):
    directory = os.path.dirname(filename)
    if directory:
        os.makedirs(directory, exist_ok=True)
    with open(filename, 'w', encoding='utf-8', newline='\n') as f:
        f.write(text)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--table', default=os.path.join(here, 'ConfigKeys.txt'))
    parser.add_argument('--header')
    parser.add_argument('--source')
    parser.add_argument('--schema')
    args = parser.parse_args()
    try:
        nodes, keys = read_table(args.table)
        check(nodes, keys)
    except TableError as e:
        sys.exit('GenerateConfig.py: %s' % e)
    if args.header:
        write(args.header, header_text(nodes))
    if args.source:
        write(args.source, source_text(nodes))
    if args.schema:
        write(args.schema, schema_text(nodes))


if __name__ == '__main__':
    main()
