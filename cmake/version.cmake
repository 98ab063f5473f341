# The version of Quillmark, written here alone: both projects take it, and configure_file
# puts it into commands/version.h and into the desktop program's Windows resource.
set(QUILLMARK_VERSION 1.5.0.0)
