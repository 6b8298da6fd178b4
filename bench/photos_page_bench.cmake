# The Photos page benchmark runs the real page: it needs the widgets library.
if(TARGET photos_page_bench AND TARGET pictavo_ui)
    target_link_libraries(photos_page_bench PRIVATE pictavo_ui Qt6::Widgets)
endif()
