# Fails unless the Windows program's icon (ICON) holds a picture of its own for each size Windows shows it
# at from 100 % to 200 % scale and for the large views, with an alpha channel of 8 bits per channel, which
# every Windows reads. MAGICK is the ImageMagick program the build drew the icon with.
#   cmake -DMAGICK=... -DICON=... -P CheckIcon.cmake
cmake_minimum_required(VERSION 3.25)
set(sizes 16 20 24 32 40 48 64 96 128 256)

get_filename_component(magick_name "${MAGICK}" NAME)
if(magick_name STREQUAL "magick")
    set(identify "${MAGICK}" identify)
else()
    # ImageMagick 6 names its tools convert-im6.q16, identify-im6.q16 and so on.
    get_filename_component(magick_dir "${MAGICK}" DIRECTORY)
    string(REPLACE "convert" "identify" identify_name "${magick_name}")
    set(identify "${magick_dir}/${identify_name}")
endif()

execute_process(COMMAND ${identify} -format "%w %h %[channels] %z\n" "${ICON}"
                OUTPUT_VARIABLE pictures ERROR_VARIABLE problem RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${identify} cannot read ${ICON}: ${problem}")
endif()
string(REPLACE "\n" ";" pictures "${pictures}")
set(found)
foreach(picture IN LISTS pictures)
    if(picture STREQUAL "")
        continue()
    endif()
    if(NOT picture MATCHES "^([0-9]+) ([0-9]+) srgba 8$")
        message(FATAL_ERROR "${ICON} holds a picture that is not square RGBA at 8 bits per channel: ${picture}")
    endif()
    if(NOT CMAKE_MATCH_1 EQUAL CMAKE_MATCH_2)
        message(FATAL_ERROR "${ICON} holds a picture that is not square: ${picture}")
    endif()
    list(APPEND found ${CMAKE_MATCH_1})
endforeach()
foreach(size IN LISTS sizes)
    if(NOT size IN_LIST found)
        message(FATAL_ERROR "${ICON} has no ${size} x ${size} picture; it has: ${found}")
    endif()
endforeach()
message(STATUS "${ICON} has the sizes ${found}")
