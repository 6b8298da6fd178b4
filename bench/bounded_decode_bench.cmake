# The bounded-decode benchmark writes its 144-megapixel picture with libvips directly.
if(TARGET bounded_decode_bench)
    target_link_libraries(bounded_decode_bench PRIVATE PkgConfig::VIPS)
endif()
