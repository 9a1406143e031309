"""The program log of Roriravidev, on Python's logging.

vxLogger(name) writes "<name>.log" in the program's temporary folder, where
the program gathers its log files to send them to Vextorial: the folder the
program makes and checks (its own, mode 700, not a link), asked of the
program's built-in module vx_logger_host. One line per message with its
time, level and thread; five older files of 5 MB are kept.
The threshold starts at debug. The program calls critical, error, warning,
info and debug with one text each, the five set...Level methods, shutDown
and LogFilePath.
"""

import logging
import logging.handlers
import os

__all__ = ['vxLogger']

LINE_FORMAT = '%(asctime)s %(levelname)-8s [%(threadName)s] %(message)s'
MAX_BYTES = 5 * 1024 * 1024
BACKUP_COUNT = 5


def log_folder():
    import vx_logger_host
    return vx_logger_host.log_folder()


class vxLogger(object):

    def __init__(self, name):
        self.name = name
        self.path = os.path.join(log_folder(), name + '.log')
        self.logger = logging.getLogger('vx.' + name)
        self.logger.propagate = False
        self._drop_handlers()
        handler = logging.handlers.RotatingFileHandler(
            self.path, maxBytes=MAX_BYTES, backupCount=BACKUP_COUNT,
            encoding='utf-8', errors='backslashreplace')
        handler.setFormatter(logging.Formatter(LINE_FORMAT))
        self.logger.addHandler(handler)
        self.logger.setLevel(logging.DEBUG)

    def _drop_handlers(self):
        for handler in list(self.logger.handlers):
            self.logger.removeHandler(handler)
            handler.close()

    # -- writing: the message is one text, written as it is --

    def critical(self, message):
        self.logger.critical('%s', message)

    def error(self, message):
        self.logger.error('%s', message)

    def warning(self, message):
        self.logger.warning('%s', message)

    def info(self, message):
        self.logger.info('%s', message)

    def debug(self, message):
        self.logger.debug('%s', message)

    # -- threshold --

    def setCriticalLevel(self):
        self.logger.setLevel(logging.CRITICAL)

    def setErrorLevel(self):
        self.logger.setLevel(logging.ERROR)

    def setWarningLevel(self):
        self.logger.setLevel(logging.WARNING)

    def setInfoLevel(self):
        self.logger.setLevel(logging.INFO)

    def setDebugLevel(self):
        self.logger.setLevel(logging.DEBUG)

    # -- the file --

    def LogFilePath(self):
        return self.path

    def shutDown(self):
        """Closes the log file; nothing is written after it."""
        self._drop_handlers()
        self.logger.addHandler(logging.NullHandler())
