"""What every window driver shares: the game's files as the screen shows them (the palette through
the DAC, the pictures, the font), screenshots of the game's window read back as its 640 x 480
picture, waiting for what must be seen, the private X server and the Wine prefix.

The drivers put the tests/ folder on their path and import from here, wherever they are started.
"""
