"""The configuration store of Roriravidev.

One vxConfig object answers every configuration key by its dotted name. The
schema file (vxConfig.xml) says which keys exist, their types, defaults and
calculations; storage engines keep the values, one per scope (the first
segment of a key):

    "winreg"  User. and Machine. keys in the program's registry hives
    "fdbreg"  List. keys in the open list database, one TBL_CONFIG row per
              key, every change of a value logged in TBL_CHANGE_LOG

Both engines reach their storage through the program's built-in module
vx_config_host. Keys the schema marks secret are kept enciphered at rest
with the program's cipher and handed out as plain text; keys it marks
transient are kept in memory until saveTransientValues.

The program calls SetSchema, AddEngine, ChangeDatabase, getConfigValue,
setConfigValue and saveTransientValues; the program serialises its calls.
"""

import datetime
import decimal
import getpass
import time
import xml.etree.ElementTree as ElementTree

__all__ = ['vxConfig', 'ConfigError', 'UnknownKeyError']

SECRET_PREFIX = 'vxc:'
# The longest text a database context variable holds.
MAX_CONTEXT_TEXT = 255
# A list key another user is storing at the same moment is tried again
# after this pause, for at most this long.
KEY_RETRY_SECONDS = 0.05
KEY_WAIT_SECONDS = 5.0


class ConfigError(Exception):
    """The store cannot do what was asked (no engine, no database, bad value)."""


class UnknownKeyError(ConfigError):
    """A key the schema does not describe."""


def _host():
    import vx_config_host
    return vx_config_host


def _flag(text):
    return (text or '').strip().lower() == 'true'


def _element_text(element):
    """A child element's text: lines trimmed and joined with single blanks."""
    if element is None:
        return ''
    text = ''.join(element.itertext())
    return ' '.join(line.strip() for line in text.splitlines() if line.strip()).strip()


class KeyInfo(object):
    __slots__ = ('path', 'type', 'default', 'calculated', 'calculation', 'secret', 'transient', 'obsolete')

    def __init__(self, path, element):
        self.path = path
        self.type = (element.get('type') or '').strip()
        self.calculated = _flag(element.get('calculated'))
        self.secret = _flag(element.get('secret')) or self.type == 'password'
        self.transient = _flag(element.get('transient'))
        self.obsolete = _flag(element.get('obsolete'))
        self.default = _element_text(element.find('default'))
        self.calculation = None
        if self.calculated:
            text = _element_text(element.find('calculation'))
            self.calculation = compile(text, '<calculation of %s>' % path, 'eval')


def read_schema(filename):
    """{dotted key: KeyInfo} of every value key of the schema file."""
    root = ElementTree.parse(filename).getroot()
    if root.tag != 'config':
        raise ConfigError('File %s is not an vxConfig XML file.' % filename)
    keys = {}

    def walk(element, prefix):
        name = (element.get('name') or '').strip()
        if not name:
            return
        path = prefix + '.' + name if prefix else name
        if (element.get('type') or '').strip():
            keys[path] = KeyInfo(path, element)
        for child in element.findall('key'):
            walk(child, path)

    for child in root.findall('key'):
        walk(child, '')
    return keys


# ---- values and their stored texts ------------------------------------------

def _iso(moment):
    return moment.strftime('%Y-%m-%dT%H:%M:%S.') + '%03d' % (moment.microsecond // 1000)


def to_text(info, value):
    """The stored text of a value handed in for the key."""
    if value is None:
        raise ConfigError('No value given for %s' % info.path)
    if info.type == 'boolean':
        if isinstance(value, str):
            text = value.strip().lower()
            if text in ('true', 'false'):
                return 'True' if text == 'true' else 'False'
            try:
                return 'True' if float(text) != 0 else 'False'
            except ValueError:
                raise ConfigError('%r is not a Boolean value for %s' % (value, info.path))
        return 'True' if value else 'False'
    if info.type == 'int32':
        if isinstance(value, bool):
            return '1' if value else '0'
        try:
            number = int(value) if not isinstance(value, str) else int(value.strip())
        except (TypeError, ValueError):
            raise ConfigError('%r is not an integer value for %s' % (value, info.path))
        if not -2 ** 31 <= number < 2 ** 31:
            raise ConfigError('%r is out of range for %s' % (value, info.path))
        return str(number)
    if isinstance(value, datetime.datetime):
        return _iso(value)
    if isinstance(value, bool):
        return 'True' if value else 'False'
    if isinstance(value, decimal.Decimal):
        return str(value)
    return str(value)


def from_text(info, text):
    """The typed value of a stored (or default) text."""
    if info.type == 'boolean':
        text = text.strip().lower()
        if text in ('true', 'false', ''):
            return text == 'true'
        try:
            return float(text) != 0
        except ValueError:
            raise ConfigError('Stored value %r of %s is not a Boolean' % (text, info.path))
    if info.type == 'int32':
        text = text.strip()
        if not text:
            return 0
        try:
            return int(text)
        except ValueError:
            raise ConfigError('Stored value %r of %s is not an integer' % (text, info.path))
    return text


# ---- storage engines ---------------------------------------------------------

class WinRegEngine(object):
    """Keys of one scope in a registry hive: "<Scope>.A.B.Name" is the value
    Name of the key <path>\\A\\B."""

    def __init__(self, scope, hive, path):
        self.scope = scope
        self.hive = hive
        self.path = path.strip('\\')

    def _place(self, key):
        segments = key.split('.')[1:]
        return '\\'.join([self.path] + segments[:-1]), segments[-1]

    def change_database(self, name, user, password):
        raise ConfigError('The %s scope keeps its keys in the registry, not in a database' % self.scope)

    def read(self, key):
        key_path, name = self._place(key)
        value = _host().registry_read(self.hive, key_path, name)
        return None if value is None else str(value)

    def write(self, key, text, default=None):
        key_path, name = self._place(key)
        _host().registry_write(self.hive, key_path, name, text)


class FdbRegEngine(object):
    """Keys of one scope in a list database: one TBL_CONFIG row per key, the
    value as text (Booleans True/False). The list's triggers log every change
    of a value in TBL_CHANGE_LOG (table TBL_CONFIG, the row's CONFIG_ID, old
    and new text) under the user name this engine gives its session; the
    presort reads both tables to see schedule changes."""

    def __init__(self, scope):
        self.scope = scope
        self.database = None

    def change_database(self, name, user, password):
        if self.database is not None:
            database, self.database = self.database, None
            database.close()
        if name:
            database = _host().ListDatabase(name, user or '', password or '')
            database.set_session_context('VX_USER_NAME', _user_name())
            self.database = database

    def _open(self):
        if self.database is None:
            raise ConfigError('No list database is open for the %s keys' % self.scope)
        return self.database

    def read(self, key):
        database = self._open()
        try:
            rows = database.query('select key_value from tbl_config where key_name = :key_name',
                                  {'key_name': key})
        finally:
            database.commit()
        if not rows:
            return None
        return '' if rows[0][0] is None else str(rows[0][0])

    def write(self, key, text, default=None):
        """Stores the key's text; `default` is the stored text of its default,
        which the change log keeps as the old value of the key's first row.
        Another user storing the same key at the same moment (two first
        postings both making List.Batch Name) is waited for and the write
        tried again over the row as it then stands, so the key is made once."""
        database = self._open()
        waited = 0.0
        while True:
            try:
                self._write_once(database, key, text, default)
                return
            except Exception as error:
                database.rollback()
                if not getattr(error, 'conflict', False):
                    raise
                if waited >= KEY_WAIT_SECONDS:
                    raise ConfigError('The list setting %s is being changed by another user; it was not saved. '
                                      'Try again.' % key)
            time.sleep(KEY_RETRY_SECONDS)
            waited += KEY_RETRY_SECONDS

    @staticmethod
    def _write_once(database, key, text, default):
        rows = database.query('select config_id, key_value from tbl_config where key_name = :key_name',
                              {'key_name': key})
        if not rows:
            if default is not None and len(default) <= MAX_CONTEXT_TEXT:
                database.query("select rdb$set_context('USER_TRANSACTION', 'VX_CONFIG_DEFAULT',"
                               " cast(:old_value as varchar(255))) from rdb$database",
                               {'old_value': default})
            database.execute('insert into tbl_config (key_name, key_value) values (:key_name, :key_value)',
                             {'key_name': key, 'key_value': text})
        elif rows[0][1] != text:
            database.execute('update tbl_config set key_value = :key_value where config_id = :config_id',
                             {'key_value': text, 'config_id': rows[0][0]})
        database.commit()


def _user_name():
    """The name of the user the program runs for, as the change log keeps it."""
    try:
        return getpass.getuser()
    except Exception:
        return ''


ENGINE_KINDS = {
    'winreg': lambda scope, hive, path: WinRegEngine(scope, hive, path),
    'fdbreg': lambda scope, hive, path: FdbRegEngine(scope),
}


# ---- the store ---------------------------------------------------------------

class vxConfig(object):

    def __init__(self):
        self.schema = {}
        self.schemaFile = ''
        self.engines = {}
        self.transient = {}

    # -- set-up --

    def SetSchema(self, filename):
        schema = read_schema(filename)
        self.schema = schema
        self.schemaFile = filename

    def AddEngine(self, kind, scope, hive, path):
        make = ENGINE_KINDS.get(kind)
        if make is None:
            raise ConfigError('Unknown storage engine kind %r' % kind)
        self.engines[scope] = make(scope, hive or '', path or '')

    def ChangeDatabase(self, scope, name, user, password):
        self._engine(scope).change_database(name, user, password)

    # -- values --

    def getConfigValue(self, key):
        info = self._info(key)
        if info.calculated:
            return self._calculate(info)
        if key in self.transient:
            return from_text(info, self.transient[key])
        text = self._engine_for(key).read(key)
        if text is None:
            return from_text(info, info.default)
        if info.secret:
            text = self._reveal(text)
        return from_text(info, text)

    def setConfigValue(self, key, value):
        info = self._info(key)
        if info.calculated:
            raise ConfigError('%s is calculated and cannot be set' % key)
        text = to_text(info, value)
        if info.transient:
            self.transient[key] = text
            return
        self._store(info, text)

    def saveTransientValues(self):
        failures = []
        for key, text in sorted(self.transient.items()):
            try:
                self._store(self._info(key), text)
                del self.transient[key]
            except Exception as error:
                failures.append('%s: %s' % (key, error))
        if failures:
            raise ConfigError('Could not save ' + '; '.join(failures))

    # -- inner working --

    def _info(self, key):
        info = self.schema.get(key)
        if info is None:
            raise UnknownKeyError('Unknown configuration key %r' % key)
        return info

    def _engine(self, scope):
        engine = self.engines.get(scope)
        if engine is None:
            raise ConfigError('No storage engine for the %s scope' % scope)
        return engine

    def _engine_for(self, key):
        return self._engine(key.split('.', 1)[0])

    def _store(self, info, text):
        engine = self._engine_for(info.path)
        if info.secret and text:
            # Cipher text differs at every write: keep the stored one when
            # it already holds this value, so an unchanged password is not
            # logged as a change.
            stored = engine.read(info.path)
            if stored and stored.startswith(SECRET_PREFIX) and self._reveal(stored) == text:
                return
            text = SECRET_PREFIX + _host().encrypt(text)
        engine.write(info.path, text, self._default_text(info))

    @staticmethod
    def _default_text(info):
        """The default as it would be stored (True/False for Booleans); None
        for a secret key, whose stored text is cipher text."""
        if info.secret:
            return None
        try:
            return to_text(info, from_text(info, info.default))
        except ConfigError:
            return None

    @staticmethod
    def _reveal(text):
        # Values written before they were kept enciphered read as they are.
        if text.startswith(SECRET_PREFIX):
            return _host().decrypt(text[len(SECRET_PREFIX):])
        return text

    def _calculate(self, info):
        names = {'__builtins__': {}, 'value': self.getConfigValue,
                 'bool': bool, 'int': int, 'min': min, 'max': max, 'abs': abs}
        result = eval(info.calculation, names)
        return bool(result) if info.type == 'boolean' else int(result)
