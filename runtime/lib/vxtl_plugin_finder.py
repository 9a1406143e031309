"""PlugInFinder: the task and report plug-ins of one folder.

PlugInFinder(folder) loads every .py file of the folder (not those whose
name begins with "_") as a module of its own and collects the classes
derived from vxtl_plugin.TaskPlugIn and vxtl_plugin.ReportPlugIn that the
files define. Names are compared without regard to case. A file that cannot
be loaded raises, naming the file.
"""

import importlib.util
import inspect
import os

import vxtl_plugin


class PlugInFinder(object):

    def __init__(self, folder):
        self.folder = folder
        self.tasks = {}
        self.reports = {}
        for name in sorted(os.listdir(folder)):
            if name.endswith('.py') and not name.startswith('_'):
                self._load(os.path.join(folder, name))

    def _load(self, path):
        moduleName = 'vxtl_plugin_%d_%s' % (abs(hash(self.folder)), os.path.splitext(os.path.basename(path))[0])
        spec = importlib.util.spec_from_file_location(moduleName, path)
        module = importlib.util.module_from_spec(spec)
        try:
            spec.loader.exec_module(module)
        except Exception as error:
            raise ImportError('Unable to load the plug-in file %s: %s' % (path, error))
        for _, cls in inspect.getmembers(module, inspect.isclass):
            if cls.__module__ != moduleName:
                continue
            if issubclass(cls, vxtl_plugin.TaskPlugIn):
                self.tasks.setdefault(vxtl_plugin.plugin_name(cls).lower(), cls)
            elif issubclass(cls, vxtl_plugin.ReportPlugIn):
                self.reports.setdefault(vxtl_plugin.plugin_name(cls).lower(), cls)

    def getTaskNames(self):
        return sorted(vxtl_plugin.plugin_name(cls) for cls in self.tasks.values())

    def getTask(self, name):
        cls = self.tasks.get((name or '').lower())
        return cls() if cls else None

    def getReportNames(self):
        return sorted(vxtl_plugin.plugin_name(cls) for cls in self.reports.values())

    def getReport(self, name):
        cls = self.reports.get((name or '').lower())
        return cls() if cls else None
