// Failures of printing recorded pages: a job that could not be started, a
// page that could not be rendered or sent, a job that could not be finished.
// Empty classes without a base, as the program expects them.
#pragma once

class GDIStartDocException {};
class GDIStartPageException {};
class GDIEndPageException {};
class GDIEndDocException {};
