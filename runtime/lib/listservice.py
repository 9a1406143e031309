"""List servicing: the address data a list sends for address correction, the
update of the list from the service's results, and the web data.

The program creates ListService() and calls one of export, update and web
with (listPath, logPath, xmlPath, filePath) on a worker thread; an exception
is the job's failure, and nothing is half-written then (one transaction).
The database is reached through the program's built-in module
vx_config_host (ListDatabase: bound parameters).

The service file (export) is text in Windows-1252, one subscriber a line,
fields separated by tabs, the first line naming the fields: ADDRESS_ID first,
then the fields of SERVICE_FIELDS. The results file (update) has the same
shape and may name fewer fields; each named one is written back to the
subscriber, an empty field as no value. Lines of unknown subscribers are
counted and skipped.

The web data file (web) holds sections, each started by a header line
"#<table>" and the table's field names, tab-separated: the table is
NEW_SUBSCRIBERS or NEW_PAYMENTS, the fields must be columns of it. Each
following line is one row of that table (an empty field is no value, dates
as yyyy-mm-dd, time stamps as yyyy-mm-dd hh:mm:ss). A row whose
NEW_SUBSCRIBER_ID or NEW_PAYMENT_ID the list already holds is skipped, so
fetching the same data twice adds nothing.

The results file and the web data are read as the program reads every text
file from outside (vx_config_host.read_text_records): Windows-1252, or UTF-8
converted to it, its letters composed. The list takes their text: a letter
Windows-1252 lacks is replaced by its closest letter, and bytes no UTF-8 holds
in a UTF-8 file are taken as the Windows-1252 characters they are, each named
in the job's log, and the rest comes in.
"""

import datetime
import io
import os

SERVICE_FIELDS = ('NAME_FIRST', 'NAME_LAST', 'NAME_COMPANY', 'NAME2', 'ADDR1', 'ADDR2', 'CITY', 'STATE', 'ZIP',
                  'DP_CODE', 'CARRT', 'COUNTRY')

WEB_TABLES = {'NEW_SUBSCRIBERS': 'NEW_SUBSCRIBER_ID', 'NEW_PAYMENTS': 'NEW_PAYMENT_ID'}


class ServiceLog(object):
    """The job's log; nothing is written without a file."""

    def __init__(self, path):
        self.path = path

    def write(self, text):
        if not self.path:
            return
        folder = os.path.dirname(self.path)
        if folder and not os.path.isdir(folder):
            os.makedirs(folder)
        stamp = datetime.datetime.now().strftime('%Y-%m-%dT%H:%M:%S')
        with io.open(self.path, 'a', encoding='cp1252', errors='replace') as out:
            out.write(u'%s %s\n' % (stamp, text))


def read_lines(filePath, log):
    """The lines of a text file from outside, without their ends; each
    letter Windows-1252 lacks replaced, and bytes no UTF-8 holds in a UTF-8
    file taken as Windows-1252, each named in the log."""
    import vx_config_host

    def replaced(number, text):
        log.write('Line %d of %s: %s.' % (number, filePath, text))

    return vx_config_host.read_text_records(filePath, replaced=replaced)


def field_value(text):
    return None if text == '' else text


class ListService(object):
    """One service object per job, as the program creates it."""

    def _open(self, listPath):
        import vx_config_host
        return vx_config_host.ListDatabase(listPath, '', '')

    def _run(self, job, listPath, logPath, filePath, work):
        log = ServiceLog(logPath)
        log.write('List %s: %s with %s' % (listPath, job, filePath))
        database = self._open(listPath)
        try:
            summary = work(database, filePath, log)
            database.commit()
        except Exception as error:
            database.rollback()
            log.write('%s failed: %s' % (job, error))
            raise
        finally:
            database.close()
        log.write(summary)
        return True

    def export(self, listPath, logPath, xmlPath, filePath):
        return self._run('Export', listPath, logPath, filePath, self.exportTo)

    def update(self, listPath, logPath, xmlPath, filePath):
        return self._run('Update', listPath, logPath, filePath, self.updateFrom)

    def web(self, listPath, logPath, xmlPath, filePath):
        return self._run('Web data', listPath, logPath, filePath, self.webFrom)

    @staticmethod
    def exportTo(database, filePath, log):
        rows = database.query('select address_id, %s from tbl_address '
                              "where delete_flag is null or delete_flag <> 'Y' order by address_id"
                              % ', '.join(SERVICE_FIELDS))
        with io.open(filePath, 'w', encoding='cp1252', errors='replace', newline='') as out:
            out.write(u'\t'.join(('ADDRESS_ID',) + SERVICE_FIELDS) + u'\r\n')
            for row in rows:
                fields = [u'' if value is None else u'%s' % value for value in row]
                out.write(u'\t'.join(field.replace(u'\t', u' ') for field in fields) + u'\r\n')
        return 'Exported %d subscriber(s).' % len(rows)

    @staticmethod
    def updateFrom(database, filePath, log):
        lines = read_lines(filePath, log)
        if not lines:
            raise ValueError('The results file %s is empty.' % filePath)
        header = [name.strip().upper() for name in lines[0].split('\t')]
        if not header or header[0] != 'ADDRESS_ID':
            raise ValueError('The results file %s does not start with ADDRESS_ID.' % filePath)
        unknown = [name for name in header[1:] if name not in SERVICE_FIELDS]
        if unknown:
            raise ValueError('The results file %s names unknown fields: %s.' % (filePath, ', '.join(unknown)))
        fields = header[1:]
        statement = 'update tbl_address set %s where address_id = :ADDRESS_ID' % ', '.join(
            '%s = :%s' % (name, name) for name in fields)
        updated = skipped = 0
        for number, line in enumerate(lines[1:], 2):
            if not line.strip():
                continue
            values = line.split('\t')
            if len(values) != len(header):
                raise ValueError('Line %d of %s has %d fields instead of %d.' % (number, filePath, len(values),
                                                                                 len(header)))
            try:
                params = {'ADDRESS_ID': int(values[0])}
            except ValueError:
                raise ValueError('Line %d of %s has no subscriber number.' % (number, filePath))
            for name, value in zip(fields, values[1:]):
                params[name] = field_value(value)
            if fields and database.execute(statement, params):
                updated += 1
            else:
                skipped += 1
        return 'Updated %d subscriber(s); %d line(s) skipped.' % (updated, skipped)

    @staticmethod
    def webFrom(database, filePath, log):
        added = dict((table, 0) for table in WEB_TABLES)
        table = None
        fields = []
        for number, line in enumerate(read_lines(filePath, log), 1):
            if not line.strip():
                continue
            if line.startswith('#'):
                names = [name.strip().upper() for name in line[1:].split('\t')]
                table, fields = names[0], names[1:]
                ListService.checkWebHeader(database, table, fields, number, filePath)
                continue
            # The program checked the file whole (its sections and fields)
            # before this job; a value the table cannot take names its line.
            row = dict(zip(fields, (field_value(value) for value in line.split('\t'))))
            try:
                if ListService.webRowPresent(database, table, row):
                    continue
                database.execute('insert into %s (%s) values (%s)' % (table, ', '.join(fields),
                                                                      ', '.join(':' + name for name in fields)), row)
            except Exception as error:
                raise ValueError('Line %d of %s: %s' % (number, filePath, error))
            added[table] += 1
        return 'Added %d new subscriber(s) and %d new payment(s).' % (added['NEW_SUBSCRIBERS'],
                                                                      added['NEW_PAYMENTS'])

    @staticmethod
    def checkWebHeader(database, table, fields, number, filePath):
        if table not in WEB_TABLES:
            raise ValueError('Line %d of %s names the unknown table %s.' % (number, filePath, table))
        columns = set(row[0] for row in database.query(
            'select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = :TABLE_NAME',
            {'TABLE_NAME': table}))
        unknown = [name for name in fields if name not in columns]
        if unknown or not fields:
            raise ValueError('Line %d of %s names unknown fields of %s: %s.' % (number, filePath, table,
                                                                                ', '.join(unknown) or 'none'))
        if WEB_TABLES[table] not in fields:
            raise ValueError('Line %d of %s lacks %s.' % (number, filePath, WEB_TABLES[table]))

    @staticmethod
    def webRowPresent(database, table, row):
        key = WEB_TABLES[table]
        if row.get(key) is None:
            raise ValueError('A row of %s has no %s.' % (table, key))
        found = database.query('select 1 from %s where %s = :KEY' % (table, key), {'KEY': int(row[key])})
        return bool(found)
