# The installed system and its Debian package.
