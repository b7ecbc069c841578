# Writes and reads Phylip files with the R package ape, an independent Phylip
# writer and reader.
#
#   Rscript phylip_check.R write PREFIX
#       Writes the first 120 bases of four sequences of ape's woodmouse data
#       set in four layouts: PREFIX_blocks.phy (write.dna's default:
#       interleaved, groups of ten bases, six groups a line),
#       PREFIX_narrow.phy (interleaved, two groups a line),
#       PREFIX_sequential.phy (each sequence over two lines) and
#       PREFIX_oneline.phy (each sequence on one line, groups of ten), and
#       prints the sequences: name, a tab and the sequence, one line each.
#   Rscript phylip_check.R glued FILE.phy
#       Writes the first 130 bases of two sequences of woodmouse, named in 10
#       characters, interleaved without indentation or blank lines between
#       the blocks (indent = 0, blocksep = 0): read sequential, its lines too
#       add up to two sequences of 130 bases, the second name glued into the
#       first. Prints the sequences.
#   Rscript phylip_check.R read FILE.phy
#       Prints the sequences of FILE.phy as read.dna takes them.
suppressMessages(library(ape))

print_sequences <- function(x) {
    x <- as.character(x)
    for (i in seq_len(nrow(x)))
        cat(rownames(x)[i], "\t", paste(x[i, ], collapse = ""), "\n", sep = "")
}

args <- commandArgs(trailingOnly = TRUE)
if (args[1] == "write") {
    data(woodmouse, envir = environment())
    x <- woodmouse[1:4, 1:120]
    write.dna(x, paste0(args[2], "_blocks.phy"))
    write.dna(x, paste0(args[2], "_narrow.phy"), format = "interleaved", nbcol = 2)
    write.dna(x, paste0(args[2], "_sequential.phy"), format = "sequential")
    write.dna(x, paste0(args[2], "_oneline.phy"), format = "sequential", nbcol = -1)
    print_sequences(x)
} else if (args[1] == "glued") {
    data(woodmouse, envir = environment())
    x <- woodmouse[1:2, 1:130]
    rownames(x) <- c("No305_wood", "No304_wood")
    write.dna(x, args[2], format = "interleaved", indent = 0, blocksep = 0)
    print_sequences(x)
} else {
    print_sequences(read.dna(args[2], format = "interleaved"))
}
