# The photo editor benchmark writes its 144-megapixel picture with libvips directly.
if(TARGET photo_editor_bench)
    target_link_libraries(photo_editor_bench PRIVATE PkgConfig::VIPS)
endif()
