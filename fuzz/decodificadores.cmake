# Replaces the system decoders with the instrumented static builds that
# fuzz/decodificadores.sh installs under TM_DECODIFICADORES, for the fuzz
# build only: the pkg-config targets keep their names, so every component
# links the same way.
set(_tm_p "${TM_DECODIFICADORES}")
foreach(_tm_lib libspng_static libturbojpeg libgif libwebp libwebpdemux)
  if(NOT EXISTS "${_tm_p}/lib/${_tm_lib}.a")
    message(FATAL_ERROR "TM_DECODIFICADORES: falta ${_tm_p}/lib/${_tm_lib}.a (bash fuzz/decodificadores.sh)")
  endif()
endforeach()
function(_tm_decodificador destino)
  set_target_properties(${destino} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_tm_p}/include"
    INTERFACE_LINK_DIRECTORIES ""
    INTERFACE_LINK_OPTIONS ""
    INTERFACE_COMPILE_OPTIONS ""
    INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
_tm_decodificador(PkgConfig::SPNG "${_tm_p}/lib/libspng_static.a" z m)
_tm_decodificador(PkgConfig::TURBOJPEG "${_tm_p}/lib/libturbojpeg.a")
_tm_decodificador(PkgConfig::GIFLIB "${_tm_p}/lib/libgif.a")
_tm_decodificador(PkgConfig::WEBP "${_tm_p}/lib/libwebpdemux.a" "${_tm_p}/lib/libwebp.a" m)
message(STATUS "Decodificadores instrumentados: ${_tm_p}")
