# The mouse tool machine, Arrow and Shift Smooth, keys, tool commands.
