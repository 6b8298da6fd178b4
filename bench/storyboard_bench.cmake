# The storyboard benchmark runs the real strip widget: it needs the widgets library.
if(TARGET storyboard_bench AND TARGET pictavo_ui)
    target_link_libraries(storyboard_bench PRIVATE pictavo_ui Qt6::Widgets)
endif()
