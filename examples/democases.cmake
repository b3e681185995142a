# The demo's cases: each runs the demo and checks its exit status, that it printed exactly the
# one-line error expected and what its report holds (cmake -P, with DEMO, SAMPLES and WORK set).

function(expect_run status err_regex out_regex)
  execute_process(COMMAND ${DEMO} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL status OR NOT err MATCHES "${err_regex}" OR NOT out MATCHES "${out_regex}")
    message(FATAL_ERROR "vorlix-demo ${ARGN}\nexit status ${rc} (expected ${status})\n"
      "stderr:\n${err}\nexpected to match: ${err_regex}\nstdout:\n${out}\nexpected to match: ${out_regex}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/samples)
# The three sample forms, which name nothing else.
file(COPY ${SAMPLES}/customers.def ${SAMPLES}/orders.def ${SAMPLES}/products.def DESTINATION ${WORK}/samples)

# A file with one byte changed is reported and skipped whole; the others load.
file(READ ${WORK}/samples/orders.def text)
string(REPLACE "Quantity" "Quantitz" changed "${text}")
file(WRITE ${WORK}/samples/orders.def "${changed}")
expect_run(1 "^vorlix-demo: [^\n]*/orders.def: damaged: its checksum does not match its text; skipped\n$"
  "2 loaded as Admin, 1 skipped\n.*forms +2: Customers, Products\n"
  --definitions ${WORK}/samples)

# A file that does not end with a trailer (never signed, cut short inside it, or no definition at
# all) is told from a changed one, and an empty file is said to be empty.
string(REGEX REPLACE "CKSUM{[^}]*}$" "" unsigned "${text}")
file(WRITE ${WORK}/samples/orders.def "${unsigned}")
string(LENGTH "${text}" length)
math(EXPR cut "${length} - 5")
string(SUBSTRING "${text}" 0 ${cut} cut_short)
file(WRITE ${WORK}/samples/cut.def "${cut_short}")
file(WRITE ${WORK}/samples/empty.def "")
string(RANDOM LENGTH 400 random)
file(WRITE ${WORK}/samples/random.def "${random}")
set(no_trailer "damaged: it does not end with a checksum trailer \\(cut short, or never signed: --sign\\); skipped")
expect_run(1 "^vorlix-demo: [^\n]*/cut.def: ${no_trailer}\nvorlix-demo: [^\n]*/empty.def: empty: it holds no definition and no checksum trailer; skipped\nvorlix-demo: [^\n]*/orders.def: ${no_trailer}\nvorlix-demo: [^\n]*/random.def: ${no_trailer}\n$"
  "" --quiet --definitions ${WORK}/samples)
file(REMOVE ${WORK}/samples/cut.def ${WORK}/samples/empty.def ${WORK}/samples/random.def)

# Something named like a definition file that is no file.
file(WRITE ${WORK}/samples/orders.def "${text}")
file(MAKE_DIRECTORY ${WORK}/samples/folder.def)
expect_run(1 "^vorlix-demo: [^\n]*/folder.def: not a file\n$" "3 loaded as Admin, 1 skipped\n"
  --definitions ${WORK}/samples)

# A signed file that holds two forms is refused whole: neither form is made.
file(REMOVE_RECURSE ${WORK}/samples/folder.def)
string(REGEX REPLACE "CKSUM{[^}]*}$" "" body "${text}")
string(REPLACE "Orders" "Orders2" second "${body}")
file(WRITE ${WORK}/samples/orders.def "${body}${second}")
expect_run(0 "^$" "^$" --sign ${WORK}/samples/orders.def)
expect_run(1 "^vorlix-demo: [^\n]*/orders.def: text follows the form's \"end\" line\n$"
  "forms +2: Customers, Products\n" --definitions ${WORK}/samples)

# A bad path, a refused login and an export folder that does not exist.
expect_run(1 "^vorlix-demo: definitions folder ${WORK}/missing: No such file or directory\n$" "^$"
  --quiet --definitions ${WORK}/missing)
expect_run(1 "^vorlix-demo: login as nobody: no server accepted the login: demo \\(preference server\\): Login failed for user nobody \\[173\\]\n$"
  "" --quiet --user nobody)
expect_run(1 "^vorlix-demo: export Orders to ${WORK}/missing/Orders.def: No such file or directory\n$" "" --quiet --export ${WORK}/missing)
expect_run(2 "^vorlix-demo: unknown argument --bogus\nusage:" "" --bogus)

# A folder without definition files is an error, as is signing a file that is not there.
file(MAKE_DIRECTORY ${WORK}/empty)
file(WRITE ${WORK}/empty/notes.txt "no definitions here\n")
expect_run(1 "^vorlix-demo: definitions folder ${WORK}/empty: holds no definition file \\(\\*\\.def\\)\n$" "^$"
  --quiet --definitions ${WORK}/empty)
expect_run(1 "^vorlix-demo: ${WORK}/missing.def: No such file or directory\n$" "^$" --sign ${WORK}/missing.def)

# The samples' menus of each kind and the filter are made; the list menu expands to its items.
expect_run(0 "^$" "menu Regions: file menu \\(menu-regions.def\\)\n.*filter Orders: received: on Orders, 1 action.*\n  menus +5: Customers with orders, Forms of the server, Order status, Products in stock, Regions\n  filters +1: Orders: received\n  list menu +Order status, 3 items: New, Checked, Shipped\n"
  --definitions ${SAMPLES})

# The objects related to Orders, grouped by type, with the search's progress under --verbose;
# a form that is not on the server is an error naming the step.
expect_run(0 "^$" "  related +Orders as Demo: 5 objects\n +\\.\\.\\. Getting related items\\.\\.\\.\n.* +\\.\\.\\. Searching for filters for Orders\n.*\n +active links 2: Orders: check quantity, Orders: focus customer\n +filters 1: Orders: received\n +active link guides 1: New order\n +menus 1: Customers with orders\n"
  --definitions ${SAMPLES} --verbose)
# A count of one takes the singular.
expect_run(0 "^$" "  related +Customers as Demo: 1 object\n +active links 1: Customers: welcome\n"
  --definitions ${SAMPLES} --related Customers)
expect_run(1 "^vorlix-demo: related objects of Nope: no form of that name on demo\n$" "" --quiet --related Nope)

# The login through the login driver with single sign-on: the preference server first, then the
# servers its data names, each through a login thread, with the status window's lines as they
# come (a server's progress line before the summary line of its outcome) and each server's outcome.
set(status "\\.\\.\\. ")
expect_run(0 "^$" "  login +Demo through the login driver, credentials from single sign-on, preference server demo\n +${status}Logging in to demo as Demo \\(the preference server\\)\n +${status}1 of 2 connected, 0 errors, 0 warnings\n +${status}Logging in to demo2 as Demo\n +${status}2 of 2 connected, 0 errors, 0 warnings\n +demo: logged in\n +demo2: logged in\n  forms "
  --definitions ${SAMPLES})

# Four servers, the last refusing the password: three log in, the refused one is shown with its
# text, the driver's report is closed without a person, and the tour goes on.
expect_run(0 "^$" "${status}Logging in to demo4 as Demo\n +${status}3 of 4 connected, 1 errors, 0 warnings\n +demo: logged in\n +demo2: logged in\n +demo3: logged in\n +demo4: refused: Login failed for user Demo \\[173\\]\n +the driver's report \"Not Logged In to All Servers\", closed by the demo\n  forms +3: "
  --servers 4 --refuse)

# No server accepts the login: the one server refuses, or the preference server is down.
expect_run(1 "^vorlix-demo: login as Demo: no server accepted the login: demo \\(preference server\\): Login failed for user Demo \\[173\\]\n$"
  "demo: refused: " --servers 1 --refuse)
expect_run(1 "^vorlix-demo: login as Demo: no server accepted the login: demo \\(preference server\\): does not answer \\(stopped before the login\\)\n$"
  "preference server demo \\(stopped\\)\n.* +demo: does not answer \\(stopped before the login\\)\n" --pref-down)
expect_run(2 "^vorlix-demo: --servers takes a number from 1 to 16, not 0\nusage:" "" --servers 0)

# Servers that answer as across a network: every call waits the latency, and the tour is the same.
expect_run(0 "^$" "; each call waits 1 ms\n.*  related +Orders as Demo: [0-9]+ objects\n" --latency 1)
expect_run(2 "^vorlix-demo: --latency takes a number of milliseconds from 0 to 10000, not -1\nusage:" "" --latency -1)

# The single sign-on settings, which hold the run's password, are gone once the demo ends, also
# after a failed login.
file(MAKE_DIRECTORY ${WORK}/tmp)
foreach(args "--quiet" "--quiet;--pref-down")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${WORK}/tmp ${DEMO} ${args} OUTPUT_QUIET ERROR_QUIET)
  file(GLOB left ${WORK}/tmp/*)
  if(left)
    message(FATAL_ERROR "vorlix-demo ${args} left ${left}")
  endif()
endforeach()
