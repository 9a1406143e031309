"""The list schema update: brings a list database to the program's schema.

The program creates UpdateList() and calls getSchema() for the schema number
this program expects of a list, and updateList(databaseName) on a worker
thread while the list is closed; updateList gives the list's new schema
number. A list below schema 1 (the first schema of this program's lists)
cannot be updated.

What each schema adds is kept in the program database (Roriravidev.fdb, in
the program folder: this module's folder or the one above it):
  - TBL_SCHEMA: the schema number of the program is its last row;
  - TBL_LISTMETA_UPDATE: one column per row, added to a list whose schema
    is below the row's SCHEMA_VERSION: TABLE_NAME, FIELD_NAME, TYPE_NAME
    (the column's type), DEFAULT_VALUE (filled into the rows that have no
    value, read as CAST_TYPE, else as the column's type). A column the list
    already holds as a narrower integer (SMALLINT below INTEGER below
    BIGINT) is widened to TYPE_NAME; its values stay.
The steps run in schema order; each added or widened column is committed
before it is filled, and the list's TBL_SCHEMA rows get the program's number
at the end.
Statements are built only from names and types that pass the checks below;
values are always bound.
"""

import os
import re

PROGRAM_DATABASE = 'Roriravidev.fdb'
LOWEST_UPDATABLE_SCHEMA = 1

NAME = re.compile(r'^[A-Z][A-Z0-9_$]{0,30}$')
TYPE = re.compile(r'^(SMALLINT|INTEGER|BIGINT|FLOAT|DOUBLE PRECISION|DATE|TIME|TIMESTAMP|'
                  r'BLOB SUB_TYPE (TEXT|BINARY|0|1)|(VAR)?CHAR\(\d{1,5}\)|(NUMERIC|DECIMAL)\(\d{1,2}(,\d{1,2})?\))$')

# Integer widths by type name and by RDB$FIELD_TYPE of a present column.
INTEGER_WIDTHS = {'SMALLINT': 2, 'INTEGER': 4, 'BIGINT': 8}
PRESENT_INTEGER_WIDTHS = {7: 2, 8: 4, 16: 8}


def program_database():
    """The program database beside the program's modules."""
    here = os.path.dirname(os.path.abspath(__file__))
    for folder in (here, os.path.dirname(here)):
        candidate = os.path.join(folder, PROGRAM_DATABASE)
        if os.path.isfile(candidate):
            return candidate
    raise IOError('Unable to locate program database %s near %s' % (PROGRAM_DATABASE, here))


def checked_name(text, what):
    name = (text or '').strip().upper()
    if not NAME.match(name):
        raise ValueError('The list update names an invalid %s "%s".' % (what, text))
    return name


def checked_type(text):
    kind = ' '.join((text or '').strip().upper().split())
    if not TYPE.match(kind):
        raise ValueError('The list update names an invalid column type "%s".' % text)
    return kind


def last_schema(database):
    rows = database.query('select schema_id from tbl_schema')
    if not rows or rows[-1][0] is None:
        return 0
    return int(rows[-1][0])


class UpdateList(object):
    """One update object per check, as the program creates it."""

    def __init__(self):
        import vx_config_host
        # This process's copy: the installed file may be held by another
        # process's engine.
        self.programDatabase = vx_config_host.engine_private_copy(program_database())

    def _program(self):
        import vx_config_host
        return vx_config_host.ListDatabase(self.programDatabase, '', '')

    def getSchema(self):
        database = self._program()
        try:
            return last_schema(database)
        finally:
            database.close()

    def steps(self, fromSchema):
        """The columns to add above `fromSchema`, in schema order."""
        database = self._program()
        try:
            rows = database.query(
                'select schema_version, table_name, field_name, type_name, default_value, cast_type '
                'from tbl_listmeta_update where schema_version > :SCHEMA_VERSION '
                'order by schema_version, listmeta_update_id', {'SCHEMA_VERSION': fromSchema})
            target = last_schema(database)
        finally:
            database.close()
        return target, rows

    def updateList(self, databaseName):
        import vx_config_host
        database = vx_config_host.ListDatabase(databaseName, '', '')
        try:
            current = last_schema(database)
            target, steps = self.steps(current)
            if current < LOWEST_UPDATABLE_SCHEMA:
                raise ValueError('A list at schema %d cannot be updated; the lowest schema that can be is %d.'
                                 % (current, LOWEST_UPDATABLE_SCHEMA))
            if current >= target:
                return current
            for step in steps:
                self.addColumn(database, step)
            self.markSchema(database, target)
            database.commit()
            return target
        except Exception:
            database.rollback()
            raise
        finally:
            database.close()

    @staticmethod
    def markSchema(database, target):
        # The program reads the last row of TBL_SCHEMA in the table's natural
        # order, where a new row may take a freed place: every row gets the
        # new number instead.
        if not database.execute('update tbl_schema set schema_id = :SCHEMA_ID', {'SCHEMA_ID': target}):
            database.execute('insert into tbl_schema (schema_id) values (:SCHEMA_ID)', {'SCHEMA_ID': target})

    @staticmethod
    def widens(present, kind):
        """Whether `kind` is an integer type wider than the present column's."""
        fieldType, scale = present
        width = PRESENT_INTEGER_WIDTHS.get(fieldType) if not scale else None
        return width is not None and INTEGER_WIDTHS.get(kind, 0) > width

    @staticmethod
    def addColumn(database, step):
        _, table, field, kind, default, cast = step
        table = checked_name(table, 'table')
        field = checked_name(field, 'column')
        kind = checked_type(kind)
        present = database.query(
            'select f.rdb$field_type, f.rdb$field_scale from rdb$relation_fields r '
            'join rdb$fields f on f.rdb$field_name = r.rdb$field_source '
            'where r.rdb$relation_name = :TABLE_NAME and trim(r.rdb$field_name) = :FIELD_NAME',
            {'TABLE_NAME': table, 'FIELD_NAME': field})
        if not present:
            database.execute('alter table %s add %s %s' % (table, field, kind))
            database.commit()
        elif UpdateList.widens(present[0], kind):
            database.execute('alter table %s alter %s type %s' % (table, field, kind))
            database.commit()
        if default is not None and default != '':
            read_as = checked_type(cast) if cast else kind
            database.execute('update %s set %s = cast(:DEFAULT_VALUE as %s) where %s is null'
                             % (table, field, read_as, field), {'DEFAULT_VALUE': default})
            database.commit()
