# The release's version, date, notes and time come from the newest entry of debian/changelog, the
# one changelog kept and the version's one home: read before project(), which takes its version
# from here, and everything else from the project.
#
# Gives UFO_RELEASE_VERSION (the upstream version: the entry's without its Debian revision),
# UFO_RELEASE_DATE (YYYY-MM-DD), UFO_RELEASE_NOTES (a list, one note each) and
# UFO_RELEASE_EPOCH, the entry's time in seconds since 1970: what every time stamp inside a
# release says, so that two builds of one version are the same to the byte.
include_guard(GLOBAL)

set(UFO_CHANGELOG_FILE ${CMAKE_SOURCE_DIR}/debian/changelog)
file(STRINGS ${UFO_CHANGELOG_FILE} UFO_CHANGELOG)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${UFO_CHANGELOG_FILE})
set(UFO_RELEASE_NOTES)
set(UFO_RELEASE_DATE)
set(UFO_RELEASE_EPOCH)
foreach(line IN LISTS UFO_CHANGELOG)
  if(NOT DEFINED UFO_RELEASE_VERSION)
    if(NOT line MATCHES "^ufo \\(([^)]+)\\) ")
      message(FATAL_ERROR "debian/changelog: the first line names no version: ${line}")
    endif()
    # [epoch:]upstream[-revision]; the upstream part is the game's version, which CMake takes as
    # numbers with dots.
    string(REGEX REPLACE "^[0-9]+:" "" UFO_RELEASE_VERSION "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "-[^-]*$" "" UFO_RELEASE_VERSION "${UFO_RELEASE_VERSION}")
    if(NOT UFO_RELEASE_VERSION MATCHES "^[0-9]+(\\.[0-9]+)*$")
      message(FATAL_ERROR "debian/changelog: the upstream version ${UFO_RELEASE_VERSION} is not numbers with dots")
    endif()
  elseif(line MATCHES "^  \\* (.*)$")
    list(APPEND UFO_RELEASE_NOTES "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^    (.*)$" AND UFO_RELEASE_NOTES)
    list(POP_BACK UFO_RELEASE_NOTES last)
    list(APPEND UFO_RELEASE_NOTES "${last} ${CMAKE_MATCH_1}")
  elseif(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])$")
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    set(UFO_MONTHS_OF_YEAR Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND UFO_MONTHS_OF_YEAR "${CMAKE_MATCH_2}" month)
    math(EXPR month "${month} + 1")
    # Days since 1970-01-01 of a date in the proleptic Gregorian calendar, counting years from
    # March so that the leap day comes last.
    if(month LESS_EQUAL 2)
      math(EXPR shifted_year "${year} - 1")
      math(EXPR month_from_march "${month} + 9")
    else()
      set(shifted_year ${year})
      math(EXPR month_from_march "${month} - 3")
    endif()
    math(EXPR era "${shifted_year} / 400")
    math(EXPR year_of_era "${shifted_year} - ${era} * 400")
    math(EXPR day_of_year "(153 * ${month_from_march} + 2) / 5 + ${day} - 1")
    math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
    # The zone is the local time's distance from UTC: subtracted to give UTC.
    math(EXPR zone "(${CMAKE_MATCH_8} * 60 + ${CMAKE_MATCH_9}) * 60")
    if(CMAKE_MATCH_7 STREQUAL "-")
      math(EXPR zone "-${zone}")
    endif()
    math(EXPR UFO_RELEASE_EPOCH
         "${days} * 86400 + ${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6} - ${zone}")
    if(month LESS 10)
      set(month 0${month})
    endif()
    if(day LESS 10)
      set(day 0${day})
    endif()
    set(UFO_RELEASE_DATE ${year}-${month}-${day})
    break()
  endif()
endforeach()
if(NOT UFO_RELEASE_DATE OR NOT UFO_RELEASE_NOTES)
  message(FATAL_ERROR "debian/changelog: its newest entry, ${UFO_RELEASE_VERSION}, is not a whole entry")
endif()
