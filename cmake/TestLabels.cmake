# Which GoogleTest tests start processes and which are slow (see
# texelkit_test_labels in Toolkit.cmake). A test is `process` when it starts a
# program or a child process of its own (the real programs, the plug-in host,
# a compiler or make, a fork that keeps limits and signals away from the test);
# every other one is `unit`. It is also `slow` when it takes a second or more
# in the asan build run alone (`ctest --preset asan -j1`; one run's times, a
# test near the second decided by a second run). An executable not named here
# holds quick unit tests only. A new slow test goes here; `ctest --preset asan
# -j1` prints the times.

# The library.
texelkit_test_labels(palette_test SLOW_TESTS PaletteMapping.PerValueMatchesPerTexelSearch
                                             PaletteBuilders.AgreeWithThePlainModel)
texelkit_test_labels(change_type_options_test SLOW_TESTS ChangeTypeWithOptions.DefaultsAreChangeTypeByteForByte)
texelkit_test_labels(change_type_test SLOW_TESTS ChangeType.EveryFailureOfEveryRouteReleasesItsIntermediates
                                                 ChangeType.EveryRouteMakesItsTarget)
texelkit_test_labels(nearest_search_test SLOW_TESTS NearestSearch.MatchesThePlainSearch)
texelkit_test_labels(colour_space_test SLOW_TESTS ColourFunctions.BackFromYuvEqualsDivisionAndClampEverywhere)
texelkit_test_labels(texture_set_test SLOW_TESTS AssignPaletteBanks.AssignmentsStayAsTheyWere
                                                 TextureSets.FailedStorageIsReported
                                                 BuildSharedPalette.IsThePaletteOfTheTexturesStacked)

# Shared pieces.
texelkit_test_labels(bank_test SLOW_TESTS BankFile.ReadFromAFileAsFromMemory)
texelkit_test_labels(png_writer_test SLOW_TESTS PngWriter.RgbAndIndexedRowsGivenInBandsReadBack)
texelkit_test_labels(dependency_readers_posix_test PROCESS)  # make and ninja read the files
texelkit_test_labels(output_file_posix_test
                     PROCESS_TESTS OutputFileTest.FileSizeLimitFailsTheWriteAndRemovesThePartialFile
                                   OutputFileTest.InterruptsRemovePartialFilesAndEndByTheSameSignal)
texelkit_test_labels(output_set_posix_test
                     PROCESS_TESTS OutputSetTest.InterruptDuringTheRenamesWaitsUntilTheNewSetIsWhole
                                   OutputSetTest.KilledOutrightInTheRenamesLeavesOldFilesAsideForTheNextRunToRemove)

# Plug-ins, loaded by the plug-in host.
texelkit_test_labels(bmp_export_test PROCESS)
texelkit_test_labels(sgi_export_test PROCESS)
texelkit_test_labels(png_export_test PROCESS)

# Programs.
texelkit_test_labels(glance_options_test PROCESS_TESTS GlanceOptions.TheProgramAnswersAsTheInProcessRuns)
texelkit_test_labels(glance_run_test PROCESS)
texelkit_test_labels(glance_run_posix_test PROCESS
                     SLOW_TESTS GlanceRun.AKilledRunsFilesAreRemovedByTheNextRunOnceItsChildHasGone)
texelkit_test_labels(glance_run_windows_test PROCESS)
texelkit_test_labels(emit_game_build_posix_test PROCESS  # the C compiler and python3
                     SLOW_TESTS MorphEmitGameBuild.HeaderCompilesAndEveryCopyHoldsTheSameBytes)
texelkit_test_labels(terminal_messages_posix_test PROCESS)

# End to end.
texelkit_test_labels(e2e_test PROCESS SLOW_TESTS EndToEnd.EveryFormatThroughGlanceMorphAndLoupe
                                                 EndToEnd.MorphTextureSets EndToEnd.MorphPaletteFiles)
texelkit_test_labels(children_safety_test PROCESS
                     SLOW_TESTS ChildrenSafety.InterruptedWhileRenamingLeavesTheNewSetWhole
                                ChildrenSafety.InterruptedWhileWritingLeavesNoPartialFile
                                ChildrenSafety.OutputsAreWrittenThroughLinksAndNeverReplaceWhatIsNoFile)
texelkit_test_labels(glance_safety_test PROCESS
                     SLOW_TESTS GlanceSafety.TwoRunsWithOneOutputLeaveAWholeOutput
                                GlanceSafety.TwoRunsAtOnceInOneFolderKeepTheirOwnImages
                                GlanceSafety.AbsoluteInputPathsConvertLikeRelativeOnes)
texelkit_test_labels(palette_round_trip_test PROCESS
                     SLOW_TESTS PaletteRoundTrip.EveryModeAndFormatReadsBackToTheSameTexels)
texelkit_test_labels(outputs_spare_inputs_test PROCESS
                     SLOW_TESTS OutputsSpareInputs.MorphRefusesAnOutputThatReachesAnImageOrThePaletteFile)
