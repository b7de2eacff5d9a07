# The tools run from the mouse machine.
