# The embedded engine's lock folder for the database tools a build step runs
# (isql-fb, gfix, gbak): a private folder of the build's own. The engine's
# default, /tmp/firebird, belongs to the server's user wherever the server
# is installed, and would shut out a developer who builds as themself.
function(vx_use_build_engine_lock folder)
  file(MAKE_DIRECTORY ${folder})
  file(CHMOD ${folder} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(ENV{FIREBIRD_LOCK} ${folder})
endfunction()
