"""The plug-in classes of the program's task and report folders.

A task plug-in is a class derived from TaskPlugIn in a .py file of a task
folder (the program's tasks folder or the user's Tasks folder); a report
plug-in derives from ReportPlugIn in a .py file of the program's reports
folder. The program finds them through vxtl_plugin_finder.PlugInFinder.

A task:
    Name                 the name in the Task menu (default: the class name);
                         a name beginning with "_" is run by the program
                         only and never listed
    PromptForUserInput   True when the user is asked for a text first
    UserPrompt           the question
    TestForCondition     True when TestCondition tells whether it applies
    TestCondition(listPath) -> bool
    execute(listPath[, userInput]) -> the number of records it changed

A report:
    Name                 the name in the developer window's list
    execute(listPath) -> the report's text (print-job lines)
"""


class TaskPlugIn(object):
    Name = None
    PromptForUserInput = False
    UserPrompt = ''
    TestForCondition = False

    def TestCondition(self, listPath):
        return True

    def execute(self, listPath, userInput=None):
        raise NotImplementedError('The task %s does nothing.' % (self.Name or type(self).__name__))


class ReportPlugIn(object):
    Name = None

    def execute(self, listPath):
        raise NotImplementedError('The report %s has no text.' % (self.Name or type(self).__name__))


def plugin_name(cls):
    return cls.Name or cls.__name__
