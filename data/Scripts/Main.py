# The support module of the game's scripts. It sends script output to the game, compiles the
# jobsite and mission scripts for it, and lets go of what they built when the game shuts down.
# "from Main import *" brings these names, the game's module plus with all its functions and
# classes, and the packages Levels and Missions, into the main module, where the console runs
# what is typed into it: cls(), test(), getVehicle(0) or help(plus.Level.AddTerrain) work there as
# they stand.

import _sitebuiltins
import builtins
import sys
import warnings

import qwScript
import plus

# Every public name of plus, as "from plus import *" would bring them, spelled out so that a check
# of the scripts can still see which names each module uses.
globals().update((name, getattr(plus, name)) for name in dir(plus) if not name.startswith('_'))


class _Channel:
    """A text stream that hands whole lines to the game, in pieces of at most _PIECE characters:
    text without a line end goes out once it fills a piece, so no script grows the game's memory
    through its output."""

    _PIECE = 4096

    def __init__(self, send):
        self._send = send
        self._pending = ''

    def write(self, text):
        text = str(text)
        pending = self._pending + text
        ready = pending.rfind('\n') + 1
        if len(pending) - ready >= self._PIECE:
            ready = len(pending) - (len(pending) - ready) % self._PIECE
        for start in range(0, ready, self._PIECE):
            self._send(pending[start:min(start + self._PIECE, ready)])
        self._pending = pending[ready:]
        return len(text)

    def flush(self):
        if self._pending:
            pending, self._pending = self._pending, ''
            self._send(pending)


sys.stdout = _Channel(qwScript.debug_stdout)
sys.stderr = _Channel(qwScript.debug_stderr)
# The interpreter's own streams write to the process's standard output and error as they are, past
# every bound the game keeps on script output: a script that writes to them reaches the channels.
sys.__stdout__ = sys.stdout
sys.__stderr__ = sys.stderr

# The interpreter starts without its site module, which is what gives help(): the console gets the
# interactive interpreter's own, writing through the channel above.
_BRIDGE = 'inherited from pybind11'


class _Helper(_sitebuiltins._Helper):
    """help() as the interpreter gives it, but a class of plus is shown without what every bound
    class inherits from the script bridge (its __new__ and __init__'s refusal), which pydoc lists
    last: the console's few lines show the tail, which is then the class's own methods."""

    def __call__(self, *args, **kwds):
        if len(args) == 1 and not kwds and isinstance(args[0], type) and args[0].__module__ == 'plus':
            import pydoc
            text = pydoc.render_doc(args[0], renderer=pydoc.plaintext)
            sys.stdout.write(_withoutBridge(text))
            sys.stdout.flush()
            return None
        return _sitebuiltins._Helper.__call__(self, *args, **kwds)


def _withoutBridge(text):
    """pydoc's text of a class less its sections about what the script bridge's base class gives."""
    separator = ' |  ' + '-' * 70
    sections = text.split(separator + '\n')
    kept = [section for section in sections if _BRIDGE not in section.split('\n', 1)[0]]
    return (separator + '\n').join(kept)


builtins.help = _Helper()


def _showwarning(message, category, filename, lineno, file=None, line=None):
    # A warning is advice, not a failure: it goes where script output goes, so the game never
    # reports a script that compiled and ran as broken.
    sys.stdout.write(warnings.formatwarning(message, category, filename, lineno, line))


warnings.showwarning = _showwarning

_compileFilename = '<script>'


def SetCompileFilename(name):
    """The file name the next Compile gives its code (tracebacks show it)."""
    global _compileFilename
    _compileFilename = name


def Compile(source):
    return compile(source, _compileFilename, 'exec')


import Levels
import Missions


def cleanup():
    """Drops the running mission and every jobsite the scripts built."""
    Missions.clearMission()
    Levels.clearLevels()
